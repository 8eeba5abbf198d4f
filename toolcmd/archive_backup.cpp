// The programs run here get their paths and the target's names in double quotes, so that
// folders and tools in paths with blanks work.
#include "toolcmd/archive_backup.h"

#include <cstdarg>
#include <cstring>

#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/file_list.h"
#include "core/file_set.h"
#include "core/file_status.h"
#include "core/masks.h"
#include "core/md5.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "core/strings.h"
#include "core/tables.h"
#include "toolcmd/md5_commands.h"
#include "toolcmd/tool_probes.h"

BackupRun gBackup;

namespace {

// Compared directly with the value of gFileSet.rootCommand(), so the numbers must stay in step
// with it.
enum { kModeCopy = 1, kModeZip = 2 };
const char kPartArchive[] = "01-arc-part.zip";
const int kShownName = 40;
const int kLineWidth = 76;

int noCommand() { return printError("no command supplied for directory\n") + 9; }

void writeLine(FILE *list, bool flush, const char *format, ...) __attribute__((format(gnu_printf, 3, 4)));

// A null list is passed over, so callers need not know which lists the run has opened. With flush
// the line leaves the program's buffer at once and survives a later abort.
void writeLine(FILE *list, bool flush, const char *format, ...) {
  if (!list) return;
  va_list args;
  va_start(args, format);
  vfprintf(list, format, args);
  va_end(args);
  if (flush) fflush(list);
}

// Keeps the later of the two times; a null pointer means that nobody wants the maximum.
void raise(int64_t *value, int64_t time) {
  if (value && time > *value) *value = time;
}

int backupFile(const char *name, int64_t *dirNewest, int64_t *treeNewest, int entries, int mode) {
  PXKMD5 digest;
  if (md5OfFile(name, digest, true, false)) return printAndCollect("error: failed to read:\n   %s", name);
  const char *hex = digestHex(digest.digest());
  writeLine(gBackup.contentMd5List, false, "%s *%s\n", hex, name);
  // A plain copy has the same bytes as its source, so one digest serves both lists. In zip mode
  // backupDirToZip adds the digest of the archive instead.
  if (mode == kModeCopy) writeLine(gBackup.archiveMd5List, false, "%s *%s\n", hex, name);
  int folder = 0, readable = 0, writable = 0;
  int64_t time = 0, size = 0;
  if (getFileStat(name, &folder, &readable, &writable, &time, &size, nullptr, nullptr, 0, 0))
    return printAndCollect("error: failed to stat:\n   %s", name);
  // Zero-padding to 15 digits makes text order equal to number order for values that are not
  // negative.
  writeLine(gBackup.timeSizeList, false, "%015lld %015lld %s\n", static_cast<long long>(time),
            static_cast<long long>(size), name);
  // Both maxima are needed later: the folder's decides on a zip or a single folder copy, the
  // tree's on a copy of the whole tree.
  raise(dirNewest, time);
  raise(treeNewest, time);
  if (gSnapProgress.countFile() && !gOptions.quiet)
    backupProgressLine("scan", "----", name, true, static_cast<unsigned>(entries), false);
  return 0;
}

// 12 is zip's exit code for nothing to do; 3072 is the same code shifted up by 8 bits (12 * 256),
// as some systems report it.
bool nothingToDo(int rc) { return rc == 12 || rc == 3072; }

// Reports the files that zip did not take; the others count as confirmed.
void confirmArchive(const char *archive, FileList &list) {
  for (int i = 0; i < list.names.size(); i++) {
    const char *entry = list.names.items[i];
    // An emptied name stands for a file found in the archive, so this must run after
    // checkArchiveStaleness has gone through the same list.
    if (!entry[0]) {
      gBackup.confirmedInArchives++;
      continue;
    }
    gBackup.failures++;
    printAndCollect("warning: file was not added to archive %s:", archive);
    printAndCollect("warning: %s", entry);
    printAndCollect("warning: maybe it was inaccessible, or using wrong zip version.");
  }
}

// Updates the folder's archive where needed, then checks the archive itself and writes the list
// lines from what is there. A folder whose archive is already current still gets its lines.
int backupDirToZip(const char *name, FileList &list, int64_t *dirNewest) {
  unsigned files = static_cast<unsigned>(list.names.size());
  name = skipDotBackslash(name);
  if (!files) {
    if (gOptions.verbose) backupProgressLine("zip ", "skip", name, false, files, false);
    return 0;
  }
  if (createDirTree(gBackup.target, name)) return 9;
  // The root's archive lies directly in the target: with target "D:\bak\" it is
  // "D:\bak\01-arc-part.zip", while "src" gives "D:\bak\src\01-arc-part.zip".
  bool root = !strcmp(name, ".");
  char archive[8300], command[17000];
  snprintf(archive, sizeof archive, "%s%s%s%s", gBackup.target, root ? "" : name, root ? "" : "\\", kPartArchive);
  int64_t archiveTime = getFileTime(archive);
  int rc = 0;
  // In update-only mode zip runs just for a missing archive (time 0) or one older than the
  // folder's newest file. With an archive time of 500, a newest time of 500 skips it and 501 runs
  // it. When skipped, rc stays 0.
  if (!gOptions.tool.freezeUpdateOnly || !archiveTime || archiveTime < *dirNewest) {
    // -u refreshes an existing archive instead of starting anew, and zip's error output is
    // appended to a log in the target.
    snprintf(command, sizeof command, "\"%s\" -u -D %s\"%s\" \"%s\"\\* 2>>\"%s09-freeze-log.txt\"", gZipPath,
             gOptions.includeHidden ? "-S " : "", archive, name, gBackup.target);
    if (!gOptions.quiet && gOptions.verbose > 2)
      printf("%s\n", command);
    else if (!gOptions.quiet)
      backupProgressLine("zip ", "----", name, false, files, false);
    rc = runShellCommand(command);
    // Leaves before any list is written, so a failed folder has no archive line.
    if (rc && !nothingToDo(rc)) return printAndCollect("error: RC %d while running command:\n   %s", rc, command);
  }
  PXKMD5 digest;
  // Also fills the digest used for the MD5 line below. Without an archive all files of the folder
  // count as failed, but 0 is returned so that this alone does not report an error to the caller.
  if (checkArchiveStaleness(archive, digest, list, false)) {
    gBackup.failures += files;
    printAndCollect("warning: there seem to be %u files, but ZIP created no archive for dir:", files);
    printAndCollect("warning: %s", name);
    if (gOptions.verbose) backupProgressLine("zip ", "skip", name, false, files, false);
    return 0;
  }
  writeLine(gBackup.archiveMd5List, false, "%s *%s\\%s\n", digestHex(digest.digest()), name, kPartArchive);
  writeLine(gBackup.restoreScript, false, "05-arc-tools\\unzip \"%s\\%s\"\n", name, kPartArchive);
  writeLine(gBackup.dirTimeList, true, "%015lld %s\\%s\n", static_cast<long long>(*dirNewest), name, kPartArchive);
  confirmArchive(archive, list);
  // Counts every archive that passed the check, including those zip left unchanged.
  gBackup.archivesWritten++;
  if (!nothingToDo(rc))
    backupProgressLine("zip ", "done", name, false, files, true);
  else if (gOptions.verbose)
    backupProgressLine("zip ", "-==-", name, false, files, false);
  return 0;
}

// Compares sizes only, not contents. Names and sizes are parallel lists sharing one index, and a
// negative size means that the copy was not found.
void confirmCopies(FileList &list) {
  for (int i = 0; i < list.names.size(); i++) {
    char copy[8300];
    joinPath(copy, sizeof copy, gBackup.target, list.names.items[i]);
    int64_t size = getFileSize(copy);
    if (size < 0) {
      printAndCollect("error: archive not found after copy: %s", copy);
      gBackup.copyFailures++;
    } else if (size != list.sizes.values[i]) {
      printAndCollect("error: size mismatch after copy: %s", copy);
      gBackup.copyFailures++;
    } else {
      gBackup.copiesConfirmed++;
    }
  }
}

// With folder masks each folder is copied by itself, else the whole tree from the root.
int backupDirByCopy(const char *name, int depth, FileList &list, int64_t *dirNewest, int64_t *treeNewest) {
  bool perFolder = gFileSet.dirMasks.currentRowSize() > 0;
  unsigned files = static_cast<unsigned>(list.names.size());
  name = skipDotBackslash(name);
  if (perFolder && !files) {
    if (gOptions.verbose) backupProgressLine("copy", "skip", name, false, files, false);
    return 0;
  }
  // The single xcopy at depth 0 takes the subfolders along, so deeper calls have nothing to do.
  // *treeNewest must be final by the time of that call.
  if (!perFolder && depth > 0) return 0;
  int64_t compared = perFolder ? *dirNewest : *treeNewest;
  int64_t lastBackup = lookupNumberByName(name);
  if (!gOptions.tool.freezeUpdateOnly || lastBackup < compared) {
    char command[17000];
    // /I and /Y keep xcopy from stopping with a question, and /D passes over files whose copy is
    // not older. /S is left out per folder, since each subfolder gets its own call.
    snprintf(command, sizeof command, "\"%s\" \"%s\" \"%s%s\" %s/I /R /K /Y /D%s", gXcopyPath, name, gBackup.target,
             name, gOptions.includeHidden ? "/H " : "", perFolder ? "" : " /S");
    if (!gOptions.quiet && gOptions.verbose)
      backupProgressLine("copy", perFolder ? "dir " : "tree", name, false, files, false);
    // A failure is reported but does not end the step; confirmCopies then counts which files are
    // missing or differ.
    if (runShellCommand(command)) printAndCollect("error: failed to fully execute command:\n   %s", command);
  }
  writeLine(gBackup.dirTimeList, true, "%015lld %s\n", static_cast<long long>(compared), name);
  confirmCopies(list);
  return 0;
}

}  // namespace

int backupFileEntry(const char *name, int64_t *dirNewest, int64_t *treeNewest, int entries) {
  int mode = gFileSet.rootCommand();
  if (mode != kModeCopy && mode != kModeZip) return noCommand();
  return backupFile(name, dirNewest, treeNewest, entries, mode);
}

// The list is dereferenced in both modes and must not be null.
int backupDirEntry(const char *name, int depth, FileList *list, int64_t *dirNewest, int64_t *treeNewest) {
  switch (gFileSet.rootCommand()) {
    case kModeCopy: return backupDirByCopy(name, depth, *list, dirNewest, treeNewest);
    case kModeZip: return backupDirToZip(name, *list, dirNewest);
    default: return noCommand();
  }
}

void backupProgressLine(const char *verb, const char *status, const char *name, bool folderOnly, unsigned number,
                        bool lineEnd) {
  int length = static_cast<int>(strlen(name));
  // Shows the folder part of a file name: "src\lib\a.c" is cut to 7 characters, "src\lib", and a
  // name without a backslash to nothing.
  if (folderOnly) {
    const char *slash = strrchr(name, '\\');
    length = slash ? static_cast<int>(slash - name) : 0;
  }
  // Long names keep their end, which tells more than the start: of 50 characters the first 10 are
  // dropped.
  const char *shown = length > kShownName ? name + length - kShownName : name;
  int shownLength = length > kShownName ? kShownName : length;
  char line[200];
  snprintf(line, sizeof line, "%04u %4.4s %4.4s %03u %.*s ", gSnapProgress.files(), verb, status, number, shownLength,
           shown);
  // After '\r' the next line is written over this one, so the fixed width wipes out what a longer
  // line left behind.
  padRight(line, sizeof line, ' ', kLineWidth);
  // At verbosity 2 finished steps stay on screen, while "scan" lines and "----" starts are still
  // overwritten.
  bool feed = lineEnd || (gOptions.verbose == 2 && strcmp(verb, "scan") && strcmp(status, "----"));
  printf("%s%c", line, feed ? '\n' : '\r');
}
