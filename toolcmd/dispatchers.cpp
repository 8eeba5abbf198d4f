// The dispatchers. With every option at its default the per-file prologue is an abort flag
// test, the cached status, a status-line refresh and a two-character name test: every file a
// load takes passes it, so the selections below run only when their option is set.
#include "toolcmd/dispatchers.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/file_set.h"
#include "core/file_status.h"
#include "core/general_options.h"
#include "core/key_map.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "toolcmd/tool_commands.h"
#include "toolcmd/tool_output.h"

// Counts from 0 the files that reach the window test, including those outside the window, so files
// dropped by the selections take no number.
int32_t gFileNumber = 0;
int32_t gFileWindowStart = 0;
// Zero or less means no window.
int32_t gFileWindowCount = 0;
// Raised for a file handler result of 1 or of 9 and above, and for a folder that could not be
// deleted; the console program derives its final line and exit code from it.
int32_t gFailedItems = 0;

namespace {

// Decisions of the selection steps.
enum { kTake = 0, kSkip = 1 };
// Reference flags handed to the list command.
enum { kRefTimeDiffers = 1, kRefContentDiffers = 2, kRefAdded = 4 };
// Bits of gSinceMode.
enum { kTakeAdded = 1, kTakeDiffering = 2, kTakeTimeOnly = 4 };

// Shared by the file and the folder check and read by decide for the trace text, so it must be
// filled before decide is called.
char gReferenceName[4106];
// The output name handed to the handlers points into this buffer and holds only until the next
// file is named.
char gOutputName[4096];
char gPreviousOutputName[4096];
bool gSameOutputWarned = false;
StringMap gOutputSources;  // every output name of a "-to" pattern with tokens, and its source

// Strips one leading ".\" and returns a pointer into the same string, so the result lives as long
// as the item's name.
const char *withoutDotBackslash(const char *name) { return name[0] == '.' && name[1] == '\\' ? name + 2 : name; }

// Prints a file decision in its trace colour when file decisions are traced.
void traceFile(bool taken, const char *format, const char *name, const char *detail) {
  if (!(gTraceSel & 2)) return;
  setTextColor(taken ? gColorTraceInclude : gColorTraceExclude);
  gStatusLine.printf(format, name, detail);
  setTextColor(-1);
}

// Each option shuts out the other kind, so with both set nothing is taken.
int selectByKind(Coi *item, const char *name) {
  bool binary = item->isBinaryFile();
  bool skip = binary ? gOptions.textFilesOnly : gOptions.binaryFilesOnly;
  traceFile(!skip, skip ? "file-exclude: %s is %s\n" : "file-include: %s is %s\n", name, binary ? "binary" : "text");
  return skip ? kSkip : kTake;
}

// Both windows take an item when since <= time < before.
int selectByTime(Coi *item, const char *name, const char *errorFormat) {
  // With since 100 and before 200, the times 100 and 199 are taken and 200 is skipped. A time of
  // zero or less cannot be judged and is an error, but only when one of the limits is set.
  if (!gOptions.since && !gOptions.before) return kTake;
  int64_t time = item->time();
  if (time <= 0) return printError(errorFormat, name) + 5;
  if (gOptions.since && time < gOptions.since) return kSkip;
  if (gOptions.before && time >= gOptions.before) return kSkip;
  return kTake;
}

// Turns a yes or no into the step's result, so that each exit of the reference check leaves a
// trace line with its reason.
int decide(bool take, const char *format, const char *name) {
  traceFile(take, format, name, gReferenceName);
  return take ? kTake : kSkip;
}

// Compares the file with its counterpart under the reference folder.
int selectByReference(Coi *item, const char *name, unsigned *flags) {
  // With gIncRef the name is appended to the reference folder as it stands, otherwise only its
  // part below the walk's root.
  const char *compared = gIncRef ? name : item->rootRelName();
  if (!compared) return 9;
  joinPath(gReferenceName, sizeof gReferenceName, gSinceDir, compared);
  if (gOptions.verbose >= 2) printConsole("CMP src %s ref %s\n", name, gReferenceName);
  FileStat stat, reference;
  if (readFileStat(stat, item->name(), false, true)) return printError("cannot read file time: %s\n", name) + 9;
  // A counterpart whose status cannot be read counts as missing, which makes the file an added
  // one.
  if (readFileStat(reference, gReferenceName, false, true)) {
    *flags = kRefAdded;
    if (gSinceMode & kTakeAdded) return decide(true, "file-include: %s is added file, %s does not exist\n", name);
    return decide(false, "file-exclude: %s is added file, %s does not exist\n", name);
  }
  // An equal time settles the matter without reading either file, so a change of content under the
  // same time is noticed only with gIgnoreTime.
  if (!gIgnoreTime) {
    compareFileTimes(stat, reference, false, nullptr);
    if (!stat.diffText[0]) return decide(false, "file-exclude: %s same time as %s\n", name);
    *flags |= kRefTimeDiffers;
  }
  // Different sizes already prove different content, which spares reading both files for the
  // checksums.
  if (stat.size != reference.size || !compareFilesByMd5(gReferenceName, item->name(), nullptr, nullptr)) {
    *flags |= kRefContentDiffers;
    if (gOptions.verbose >= 1) printConsole("differs by content: %s\n", name);
    if (gSinceMode & kTakeDiffering) return decide(true, "file-include: %s content differs against %s\n", name);
    return decide(false, "file-exclude: %s differs against %s\n", name);
  }
  // Here the content is equal. With gIgnoreTime the times were never compared, so the file cannot
  // be taken for its time even when kTakeTimeOnly is set.
  if (!(gSinceMode & kTakeTimeOnly)) return decide(false, "file-exclude: %s time but no content diff against %s\n", name);
  if (gIgnoreTime) return decide(false, "file-exclude: %s just time diff against %s\n", name);
  return decide(true, "file-include: %s just time diff against %s\n", name);
}

// The selections of the file-tool options; kTake, kSkip or an error result.
int selectFile(Coi *item, const char *name, unsigned *refFlags) {
  // The steps run in a fixed order and the first result other than kTake ends them. The reference
  // name is attached to the item only when the file is taken.
  int rc = kTake;
  if (gOptions.textFilesOnly || gOptions.binaryFilesOnly) rc = selectByKind(item, name);
  if (rc == kTake) rc = selectByTime(item, name, "cannot get file time: %s\n");
  if (rc == kTake && gSinceDir) {
    rc = selectByReference(item, name, refFlags);
    if (rc == kTake) item->setRef(gReferenceName);
  }
  return rc;
}

// With start 2 and count 3 the files numbered 2, 3 and 4 are handled, and number 5 sets stopAll.
// The stop therefore needs one more selected file behind the window.
bool inFileWindow() {
  int number = gFileNumber++;
  if (gFileWindowCount <= 0) return true;
  if (number < gFileWindowStart) return false;
  if (number < gFileWindowStart + gFileWindowCount) return true;
  gOptions.stopAll = 1;
  return false;
}

// The output name of "-to" or "-tofile" in *outName (null without either); 0 or an error result.
int makeOutputName(Coi *item, const char **outName) {
  *outName = nullptr;
  // Three cases follow: a fixed file name used as it stands for each file, a pattern whose tokens
  // give each source its own name (result 0), and a pattern without tokens that names one output
  // for all (result above 0).
  if (!gOptions.toTarget) return 0;
  if (gOptions.toIsFile) {
    *outName = gOptions.toTarget;
    return 0;
  }
  int rc = replaceSinceTokens(gOutputName, item, gOptions.toTarget, "to");
  if (rc >= 9) return rc;
  if (rc == 0) {
    // Two sources mapped to one output: the second would silently replace the first.
    if (const char *first = gOutputSources.get(gOutputName, nullptr))
      return printError("-to gives %s for %s too, already written from %s: not written\n", gOutputName,
                        item->name(), first) +
             9;
    // The name is claimed before the handler runs, so it stays taken even if that handler fails.
    // If "a\x.txt" and "b\x.txt" both map to "out\x.txt", the second ends with 9.
    if (gOutputSources.put(gOutputName, item->name())) return 9;
  }
  if (rc > 0) {
    if (gOptions.verbose >= 1) printConsole("to single output file: %s\n", gOutputName);
    // The previous name is empty for the first file, so the warning can come with the second file
    // at the earliest, and then only once.
    if (!gOptions.noWarnings && !gSameOutputWarned && !strcmp(gOutputName, gPreviousOutputName)) {
      gSameOutputWarned = true;
      printWarning("same output used twice: %s\n", gOutputName);
      printNote("specify -tofile filename or -nowarn to avoid this warning.\n");
    }
  }
  strcopy(gPreviousOutputName, gOutputName, sizeof gPreviousOutputName);
  *outName = gOutputName;
  return 0;
}

// The command code picks the handler, whose result goes back unchanged for dispatchFile to judge.
// Only codes 4, 5, 11, 12 and 26 receive the output name; a code without a case does nothing and
// gives 0.
int runFileHandler(Coi *item, const char *name, const char *outName, int depth, int *files, int listSize,
                   int *dirs, int64_t *bytes, int64_t *dirNewest, int64_t *treeNewest, unsigned refFlags) {
  switch (gCommandCode) {
    case 1: return md5GenTo(item);
    case 2: return snapFile(item);
    case 3: return callItemHook(item);
    case 4: return detabFile(name, outName);
    case 5: return entabFile(name, outName);
    case 6: return snapTargetLine(name);
    case 8: return listFileEntry(item, depth, files, dirs, bytes, dirNewest, treeNewest, refFlags);
    case 9: return findInFile(item);
    case 10: return backupFileEntry(name, dirNewest, treeNewest, listSize);
    case 11: return runCommandOnFile(item, outName, depth, files, dirs, bytes);
    case 12: return writeFileCopy(name, outName);
    case 14: return collectDepSources(name);
    case 15: return collectDepTargets(item);
    case 16: return fixFileName(name);
    case 17: return hexDumpFile(name, nullptr, 0);
    case 20: return printAliasBatch(name, nullptr);
    case 21: return replaceInFileStream(item);
    case 22: return replaceInMemory(item);
    case 25: return scanTabs(name);
    case 26: return filterFile(item, nullptr, nullptr, -1, outName);
    case 27: return deleteFileEntry(name);
    case 29: return findVersion(item);
    default: return 0;
  }
}

bool silenced() { return gOptions.quiet || gOptions.noWarnings; }

}  // namespace

// Needed before another walk in the same process: otherwise names claimed by the earlier walk
// would be refused as written twice.
void resetOutputNames() {
  gOutputSources.clear();
  gPreviousOutputName[0] = 0;
  gSameOutputWarned = false;
}

// The order matters: selections come before the window, so that it counts only selected files, and
// the output name comes last, so that a file passed over claims none.
int dispatchFile(Coi *item, int depth, int *files, int listSize, int *dirs, int64_t *bytes, int64_t *dirNewest,
                 int64_t *treeNewest) {
  if (userAbort(false, false)) return 9;
  if (gOptions.fileDelay > 0) Sleep(gOptions.fileDelay);
  if (gCommandCode != 11) {
    // A status of 0 means not read yet. A failed read gives a warning and 0, so it is not counted
    // in gFailedItems.
    if (item->statStatus() == 0) item->readStat();
    if (item->statStatus() > 8) {
      if (!silenced()) printWarning("[nopre] cannot read file status: %s\n", item->name());
      return 0;
    }
  }
  gStatusLine.update();
  // Dropped before the selections and the window, so such a file takes no number.
  if (isOwnOutput(item->name())) return 0;
  const char *name = withoutDotBackslash(item->name());
  unsigned refFlags = 0;
  if (gOptions.textFilesOnly || gOptions.binaryFilesOnly || gOptions.since || gOptions.before || gSinceDir) {
    int rc = selectFile(item, name, &refFlags);
    // kSkip has the value 1, which from a handler means failure, so it must become 0 here.
    if (rc != kTake) return rc == kSkip ? 0 : rc;
  }
  if (!inFileWindow()) return 0;
  const char *outName = nullptr;
  if (int rc = makeOutputName(item, &outName)) return rc;
  int rc = runFileHandler(item, name, outName, depth, files, listSize, dirs, bytes, dirNewest, treeNewest, refFlags);
  // Results from 2 to 8 are passed on without being counted as failures.
  if (rc == 1 || rc >= 9) gFailedItems++;
  return rc;
}

namespace {

// With -withdirs or -justdirs a folder must pass the folder masks, and with real file
// masks it must hold a file the walk took.
bool folderSelected(Coi *item, int *files) {
  if (!gOptions.withDirs && !gOptions.justDirs) return true;
  if (!matchDirMasks(item->name(), true, true)) {
    if (gOptions.debug) printf("]  esdir: path mask mismatch\n");
    return false;
  }
  // Without real file masks the count of taken files plays no part, so folders without a taken
  // file pass too.
  if (!gFileSet.hasRealFileMasks()) {
    if (gOptions.debug) printf("]  esdir: no file masks, process all\n");
    return true;
  }
  if (*files == 0) return false;
  *files = 0;
  if (gOptions.debug) printf("]  esdir: using file masks\n");
  return true;
}

// The reference folder only reports a missing counterpart; 9 when no name can be compared.
int checkReferenceFolder(const char *name) {
  // A missing reference folder never excludes the folder itself; it only shows a message, and that
  // only with verbose.
  const char *compared = gIncRef ? name : relativeToFirstRoot(name, nullptr);
  if (!compared) return 9;
  joinPath(gReferenceName, sizeof gReferenceName, gSinceDir, compared);
  if (!isDirectory(gReferenceName) && gOptions.verbose >= 1) {
    setTextColor(gColorWarning);
    printConsole("no reference dir: %s\n", gReferenceName);
    setTextColor(-1);
  }
  return 0;
}

// Only some commands act on folders; the others give 0.
int runDirHandler(Coi *item, const char *name, int depth, int *files, FileList *list, int *dirs, int64_t *bytes,
                  int64_t *dirNewest, int64_t *treeNewest) {
  switch (gCommandCode) {
    case 3: return callItemHook(item);
    case 8: return listDirSize(item, depth, *files, *dirs, *bytes, dirNewest, treeNewest);
    case 9:
      if (gOptions.recurse) {
        gStatusLine.setInfo("%u files, %u dirs", static_cast<unsigned>(gOptions.filesCounted),
                            static_cast<unsigned>(gOptions.dirsCounted));
        gStatusLine.set("scan ", name, nullptr, 2);
        gOptions.dirsCounted++;
      }
      return 0;
    case 10: return backupDirEntry(name, depth, list, dirNewest, treeNewest);
    case 11: return gOptions.justDirs ? runCommandOnDir(item, depth, files, dirs, bytes) : 0;
    case 16: return fixFileName(name);
    case 27:
      // The failure is counted here, because dispatchDir does not count results as dispatchFile
      // does, and 0 is returned in its place.
      if (deleteDirEntry(item, depth, files, list, dirs, bytes, dirNewest, treeNewest)) gFailedItems++;
      return 0;
    default: return 0;
  }
}

}  // namespace

// Masks come first, then the reference folder and the time window; a folder that fails a test
// returns before the handler and before the reset of dirNewest.
int dispatchDir(Coi *item, int depth, int *files, FileList *list, int *dirs, int64_t *bytes, int64_t *dirNewest,
                int64_t *treeNewest) {
  if (gOptions.debug) printf("]  esdir: %s files=%d\n", item->name(), *files);
  if (userAbort(false, false)) return 9;
  if (!folderSelected(item, files)) return 0;
  if (gOptions.dirDelay > 0) Sleep(gOptions.dirDelay);
  const char *name = withoutDotBackslash(item->name());
  if (gSinceDir && checkReferenceFolder(name)) return 9;
  int rc = selectByTime(item, name, "cannot get dir time: %s\n");
  if (rc != kTake) return rc == kSkip ? 0 : rc;
  rc = runDirHandler(item, name, depth, files, list, dirs, bytes, dirNewest, treeNewest);
  // Cleared only after the handler, which still needs the value gathered for this folder. Code 16
  // leaves it alone, and the pointer may be null.
  if (gCommandCode != 16 && dirNewest) *dirNewest = 0;
  return rc;
}
