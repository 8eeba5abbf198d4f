/*
 * Formats a tool error, sets gErrorSeen and prints it, cut at 4,096 characters.
 */
#include "toolcmd/tool_errors.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/general_options.h"
#include "core/printers.h"

int printToolError(const char *operation, const char *format, ...) {
  char text[4097];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gErrorSeen = true;
  // Goes through "%s" so that percent signs in the finished text stay plain text.
  printError("%s", text);
  if (gExtendedErrors && (!strcmp(operation, "fseek") || !strcmp(operation, "fwrite"))) printSystemError(operation);
  return 0;
}
