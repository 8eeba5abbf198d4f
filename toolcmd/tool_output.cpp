#include "toolcmd/tool_output.h"

#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/status_line.h"

FILE *gToolOutput = nullptr;

FILE *toolOutput() { return gToolOutput ? gToolOutput : stdout; }

void addChainFileHeader(const char *name, int extraAttributes) {
  char text[4106], marks[4106] = "";
  snprintf(text, sizeof text, ":file %s", name);
  padRight(marks, sizeof marks, 'f', static_cast<int>(strlen(text)) + extraAttributes);
  gCommandChain.addText(text, marks, 0);
}

void printConsoleFileHeader(const char *name) {
  gStatusLine.clear();
  setTextColor(gColorFile);
  printf("%s :\n", name);
  setTextColor(-1);
}

void addChainOutFileName(const char *name, const char *root) {
  Coi *item = new Coi(name, root);
  gCommandChain.addOutFile(item);
  Coi::destroy(item);
}
