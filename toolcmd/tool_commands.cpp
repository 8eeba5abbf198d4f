// Handlers of the file-tool commands that are not built yet: each reports once that its
// command is not available and answers 9, so a walk with such a code goes on untouched.
#include "toolcmd/tool_commands.h"

#include "core/host_callbacks.h"
#include "core/printers.h"

static int notAvailable(const char *command) {
  static const char *reported = nullptr;
  if (reported != command) printError("command not available: %s\n", command);
  reported = command;
  return 9;
}

int callItemHook(Coi *item) { return gItemHook ? gItemHook(item) : 9; }

int detabFile(const char *, const char *) { return notAvailable("detab"); }
int entabFile(const char *, const char *) { return notAvailable("entab"); }
int fixFileName(const char *) { return notAvailable("file name fix"); }
int hexDumpFile(const char *, const char *, int64_t) { return notAvailable("hexdump"); }
int replaceInFileStream(Coi *) { return notAvailable("rep"); }
int replaceInMemory(Coi *) { return notAvailable("rep"); }
int scanTabs(const char *) { return notAvailable("scantab"); }
int filterFile(Coi *, FILE *, StringPipe *, int, const char *) { return notAvailable("filt"); }
int deleteFileEntry(const char *) { return notAvailable("del"); }
int deleteDirEntry(Coi *, int, int *, FileList *, int *, int64_t *, int64_t *, int64_t *) { return notAvailable("del"); }
int findVersion(Coi *) { return notAvailable("version search"); }
