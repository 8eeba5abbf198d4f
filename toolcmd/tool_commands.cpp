// Handlers of the file-tool commands that are not built yet: each reports once that its
// command is not available and answers 9, so a walk with such a code goes on untouched.
#include "toolcmd/tool_commands.h"

#include <cstring>

#include "core/host_callbacks.h"
#include "core/printers.h"

static int notAvailable(const char *command) {
  static const char *reported = nullptr;
  if (reported != command) printError("command not available: %s\n", command);
  reported = command;
  return 9;
}

int callItemHook(Coi *item) { return gItemHook ? gItemHook(item) : 9; }

int md5GenTo(Coi *) { return notAvailable("md5gento"); }
int detabFile(const char *, const char *) { return notAvailable("detab"); }
int entabFile(const char *, const char *) { return notAvailable("entab"); }
int snapTargetLine(const char *) { return notAvailable("snap target"); }
int listFileEntry(Coi *, int, int *, int *, int64_t *, int64_t *, int64_t *, unsigned) { return notAvailable("list"); }
int listDirSize(Coi *, int, int, int, int64_t, int64_t *, int64_t *) { return notAvailable("list"); }
int findInFile(Coi *) { return notAvailable("find"); }
int backupFileEntry(const char *, int64_t *, int64_t *, int) { return notAvailable("freezeto"); }
int backupDirEntry(const char *, int, FileList *, int64_t *, int64_t *) { return notAvailable("freezeto"); }
int runCommandOnFile(Coi *, const char *, int, int *, int *, int64_t *) { return notAvailable("run"); }
int runCommandOnDir(Coi *, int, int *, int *, int64_t *) { return notAvailable("run"); }
int writeFileCopy(const char *, const char *) { return notAvailable("addcr/remcr"); }
int collectDepSources(const char *) { return notAvailable("dependency scan"); }
int collectDepTargets(Coi *) { return notAvailable("dependency scan"); }
int fixFileName(const char *) { return notAvailable("file name fix"); }
int hexDumpFile(const char *, const char *, int64_t) { return notAvailable("hexdump"); }
int printAliasBatch(const char *, bool *) { return notAvailable("alias"); }
int replaceInFileStream(Coi *) { return notAvailable("rep"); }
int replaceInMemory(Coi *) { return notAvailable("rep"); }
int scanTabs(const char *) { return notAvailable("scantab"); }
int filterFile(Coi *, FILE *, StringPipe *, int, const char *) { return notAvailable("filt"); }
int deleteFileEntry(const char *) { return notAvailable("del"); }
int deleteDirEntry(Coi *, int, int *, FileList *, int *, int64_t *, int64_t *, int64_t *) { return notAvailable("del"); }
int findVersion(Coi *) { return notAvailable("version search"); }

int replaceSinceTokens(char *out, Coi *, const char *, const char *) {
  out[0] = 0;
  return notAvailable("-to");
}

bool compareFilesByMd5(const char *, const char *, uint8_t *refDigest, uint8_t *digest) {
  if (refDigest) memset(refDigest, 0, 16);
  if (digest) memset(digest, 0, 16);
  notAvailable("md5 compare");
  return false;
}
