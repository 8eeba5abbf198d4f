#include "toolcmd/tool_output.h"

FILE *gToolOutput = nullptr;

FILE *toolOutput() { return gToolOutput ? gToolOutput : stdout; }
