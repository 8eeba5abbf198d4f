/*
 * Keeps the directory roots of a command together with the masks that apply to them. Roots refer
 * by number to a layer, which is one row in dirMasks and the same row in fileMasks, so several
 * roots can share one set of masks. Building goes through beginLayer, addRoot and the mask adders;
 * autoComplete then fills gaps and checkLayers finds layers without a root. For reading,
 * selectRoot moves the current rows to a root's layer, on which the mask queries then work.
 * currentLayer serves both phases: the newest layer while building, the selected root's layer
 * afterwards.
 */
#include "core/file_set.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/init_order.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"

PXK_LIB_GLOBAL FileSet gFileSet;
PXK_LIB_GLOBAL CoiTable gExplicitFiles;
// When set, checkLayers accepts layer 0 even if no root uses it.
uint8_t gAnyGiven = 0;
// Changes the wording of one sequence warning in addFileMask and silences another.
uint8_t gGuiHost = 0;

// The three rows of rootDirs run in parallel: entry i of each belongs to root i. The command row
// may be shorter, and a missing entry reads as 0.
static const int kRootPathRow = 0;
static const int kRootCommandRow = 1;
static const int kRootLayerRow = 2;

FileSet::FileSet()
    : rootDirs("RootDirs"), dirMasks("DirMasks"), fileMasks("FileMasks"), currentRoot(0),
      currentLayer(-1), scratch(), allGiven(0), positiveGiven(0), negativeGiven(0) {}

// The flags describe the layer being built, so beginLayer resets them and the order rules of
// addFileMask start afresh.
void FileSet::clearMaskFlags() { allGiven = positiveGiven = negativeGiven = 0; }

void FileSet::clear() {
  currentRoot = 0;
  currentLayer = -1;
  clearMaskFlags();
  rootDirs.clear();
  dirMasks.clear();
  fileMasks.clear();
}

// Unlike clear, this also empties scratch, where the last root, mask or masksText result may still
// stand.
void FileSet::release() {
  clear();
  scratch[0] = 0;
}

// Safe to repeat: rows are added until the last of the three exists, so later calls do nothing.
int FileSet::ensureRootRows(int tline) {
  while (!rootDirs.hasRow(kRootLayerRow))
    if (rootDirs.addRow(tline)) return 9;
  return 0;
}

// Layer n lives in row n, whatever rows an earlier reader made on the empty array.
int FileSet::openLayerRow(NamedArray &array, int layer) {
  while (array.rowCount <= layer)
    if (array.addRow(__LINE__)) return 9;
  return array.setRow(layer, __LINE__);
}

// Opens the next layer and makes its rows current, so that masks added next land there.
// currentLayer moves on only once both rows are open; a failure before that keeps the old number.
// withCommand stores command 0 in advance for the root that follows.
int FileSet::beginLayer(bool withCommand) {
  clearMaskFlags();
  if (ensureRootRows(__LINE__)) return 9;
  int layer = currentLayer + 1;
  if (openLayerRow(dirMasks, layer) || openLayerRow(fileMasks, layer)) return 9;
  currentLayer = layer;
  if (withCommand && rootDirs.addNumToRow(kRootCommandRow, 0, __LINE__)) return 9;
  return 0;
}

static bool isDriveRoot(const char *path) { return strlen(path) == 3 && path[1] == ':'; }

// Adds a root bound to the current layer, creating the first layer if there is none. The path is
// copied to scratch, so the caller's text stays unchanged.
int FileSet::addRoot(const char *path, int tline, bool noCommand) {
  if (gOptions.debug) printf("] add root dir: %s, referencing layer: %d [tline %d]\n", path, currentLayer, tline);
  strcopy(scratch, path, 4097);
  int length = static_cast<int>(strlen(scratch));
  // A lone backslash names the drive root; dropping it would leave an empty root.
  if (length > 1 && scratch[length - 1] == '\\' && !isDriveRoot(scratch)) scratch[length - 1] = 0;
  if (ensureRootRows(tline)) return 9;
  if (currentLayer == -1) {
    if (gOptions.debug) printf("] impl. create first fileset layer\n");
    if (beginLayer(true)) return 9;
  }
  int roots = rootCount();
  // Compared with the count before this root is added, so it fills in a 0 for an earlier root and
  // leaves the new one open for setRootCommand. With 2 roots and 1 command, a third root first
  // brings the commands to 2.
  if (!noCommand && rootDirs.rowSize(kRootCommandRow) < roots &&
      rootDirs.addNumToRow(kRootCommandRow, 0, tline))
    return 9;
  // Fewer layer numbers than roots means the rows are out of step, and the new number would be
  // attached to the wrong root.
  if (rootDirs.rowSize(kRootLayerRow) < roots) return printError("internal #20\n") + 9;
  if (rootDirs.addTextToRow(kRootPathRow, scratch) || rootDirs.addNumToRow(kRootLayerRow, currentLayer, tline))
    return 9;
  // These are global options: one archive among the roots switches them on for the whole command.
  if (isArchiveName(path)) gOptions.archiveSupport = gOptions.archivesAsDirs = 1;
  return 0;
}

// Gives the code to roots that have no command yet and leaves commands already stored as they are.
int FileSet::setRootCommand(int code) {
  while (rootDirs.rowSize(kRootCommandRow) < rootCount())
    if (rootDirs.addNumToRow(kRootCommandRow, code, __LINE__)) return 9;
  return 0;
}

// A mask beginning with '.' (or negated so) names the end of a name: it gets a trailing '\'.
static bool needsEndMark(const char *mask, bool starDotToo) {
  int length = static_cast<int>(strlen(mask));
  if (length && mask[length - 1] == '\\') return false;
  if (mask[0] == '.' || (isNegationChar(mask[0]) && mask[1] == '.')) return true;
  return starDotToo && mask[0] == '*' && mask[1] == '.';
}

// Returns either the mask itself or the buffer, so the result lasts only as long as both. The mask
// must not lie in the buffer, since snprintf may not read what it writes.
static const char *markedMask(char *buffer, int size, const char *mask, bool starDotToo) {
  if (!needsEndMark(mask, starDotToo)) return mask;
  snprintf(buffer, size, "%s\\", mask);
  return buffer;
}

int FileSet::addDirMask(const char *mask) {
  if (ensureRootRows(__LINE__)) return 9;
  return dirMasks.addText(markedMask(scratch, 4086, mask, true));
}

// The last dot counts: *.tar.zip gives .zip, and a mask without a dot is returned whole.
static const char *maskSuffix(const char *mask) {
  const char *dot = strrchr(mask, '.');
  return dot ? dot : mask;
}

// Adds a mask to the current layer and enforces the order: "*" or -all first, then positive masks,
// then negated ones. After a negated mask, anything not negated is an error; "*" after a positive
// mask only warns.
int FileSet::addFileMask(const char *mask) {
  if (ensureRootRows(__LINE__)) return 9;
  const char *stored = markedMask(scratch, kScratchSize, mask, false);
  if (!gOptions.quietArchives && gOptions.archiveSupport && gOptions.archivesAsDirs && isArchiveMask(mask)) {
    printNote("file mask \"%s\" may produce no results, because\n", mask);
    printNote("option -arc is set, treating %s files as directories.\n", maskSuffix(mask));
    printNote("say -dir ... %c%s -file ... instead to use %s as a path mask.\n", '*', maskSuffix(mask), mask);
  }
  if (!strcmp(mask, "-all") || !strcmp(mask, "*")) {
    if (allGiven) return printError("-all or %s supplied multiple times.\n", "*") + 9;
    if (positiveGiven) {
      if (gGuiHost)
        printWarning("wrong sequence: positive file pattern already given, specify \"%s\" before this.\n", mask);
      else
        printWarning("positive file pattern already given, \"%s\" is unexpected.\n", mask);
    }
    if (negativeGiven)
      return printError("wrong sequence: negative file pattern already given, specify \"%s\" before this.\n", mask) + 9;
    allGiven = 1;
    // Both spellings are stored as "*", the form that the other methods compare with.
    stored = "*";
  } else if (isNegationChar(mask[0])) {
    // A layer that starts with a negated mask means everything except that, so "*" goes in first.
    // A negated .o alone thus stores two masks; after a positive mask nothing is inserted.
    if (!allGiven && !positiveGiven && !negativeGiven && fileMasks.addText("*")) return 9;
    negativeGiven = 1;
  } else {
    if (allGiven && !gGuiHost) printWarning("-all or * already given, \"%s\" has no effect.\n", mask);
    if (negativeGiven)
      return printError("wrong sequence: negative file pattern already given, specify \"%s\" before this.\n", mask) + 9;
    positiveGiven = 1;
  }
  return fileMasks.addText(stored) ? 9 : 0;
}

// Bit 1 gives "*" to layers without file masks, and bit 2 adds the root "." when there is none.
// Layers are visited up to currentLayer, so this belongs before selectRoot, which may lower that
// number.
int FileSet::autoComplete(int flags) {
  if (gOptions.debug) printf("] autocomplete %d:\n", flags);
  if (flags & 1) {
    for (int layer = 0; layer <= currentLayer; layer++) {
      if (fileMasks.setRow(layer, __LINE__)) return 9;
      if (fileMasks.currentRowSize()) continue;
      if (gOptions.debug) printf("]  yes, at layer %d\n", layer);
      if (fileMasks.addText("*")) return 9;
    }
  }
  if ((flags & 2) && !rootCount()) {
    if (gOptions.debug) printf("] adding dir .\n");
    return addRoot(".", __LINE__, false);
  }
  return 0;
}

// Fails when a layer has no root, since its masks would apply to nothing. With two layers and both
// roots on layer 0 the counts are 2 and 0, so layer 1 is reported. All such layers are reported
// before 9 is returned.
int FileSet::checkLayers() {
  int layers = layerCount();
  // At least one element is requested, because calloc may return null for zero and that would look
  // like exhausted memory.
  int *users = static_cast<int *>(calloc(layers ? layers : 1, sizeof(int)));
  if (!users) return printError("out of memory: layer check\n") + 9;
  for (int i = 0; i < rootCount(); i++) {
    int layer = rootDirs.numAt(kRootLayerRow, i, __LINE__);
    if (layer < 0 || layer >= layers) {
      free(users);
      return printError("internal #60 %d\n", layer) + 9;
    }
    users[layer]++;
  }
  int result = 0;
  for (int layer = 0; layer < layers; layer++) {
    if (users[layer] || (layer == 0 && gAnyGiven)) continue;
    printError("wrong -dir and -file sequence (%d)\n", layer);
    printNote("specify -dir ... before -file\n");
    result = 9;
  }
  free(users);
  return result;
}

// Moves the current rows back to the first one but leaves currentRoot and currentLayer alone, so
// rootPath still gives the root selected before.
void FileSet::rewind() {
  rootDirs.setRow(0, __LINE__);
  dirMasks.setRow(0, __LINE__);
  fileMasks.setRow(0, __LINE__);
}

int FileSet::rootCount() { return rootDirs.rowCount ? rootDirs.rowSize(kRootPathRow) : 0; }

// Rows can exist before any layer was begun, so a negative currentLayer counts as no layers
// whatever the arrays hold.
int FileSet::layerCount() { return currentLayer < 0 ? 0 : fileMasks.rowCount; }

// Looks at the current row of rootDirs, as hasRoot does; rewind or selectRoot makes that the path
// row. rootCount names its row and needs no such step.
bool FileSet::hasRoots() { return rootDirs.currentRowSize() > 0; }

bool FileSet::hasRoot(int index) { return rootDirs.hasText(index); }

// Makes the root and its layer current for rootPath, rootCommand, firstFileMask, hasRealFileMasks
// and masksText. The index must be that of an existing root, because its layer number is used
// unchecked.
const char *FileSet::selectRoot(int index) {
  if (gOptions.debug) printf("] select root %d\n", index);
  currentRoot = index;
  currentLayer = rootDirs.numAt(kRootLayerRow, index, __LINE__);
  rootDirs.setRow(kRootPathRow, __LINE__);
  if (gOptions.debug) printf("]  select layer %d\n", currentLayer);
  dirMasks.setRow(currentLayer, __LINE__);
  fileMasks.setRow(currentLayer, __LINE__);
  return rootPath();
}

const char *FileSet::rootPath() {
  const char *path = rootDirs.textAt(kRootPathRow, currentRoot);
  return path ? path : "";
}

const char *FileSet::rootPathAt(int index) {
  return rootDirs.rowCount && rootDirs.hasTextAt(kRootPathRow, index) ? rootDirs.textAt(kRootPathRow, index) : nullptr;
}

const char *FileSet::currentRootPath(bool nullIfNone) {
  if (rootDirs.rowCount && rootDirs.hasTextAt(kRootPathRow, currentRoot)) return rootPath();
  return nullIfNone ? nullptr : "";
}

int FileSet::rootCommand() {
  if (!rootDirs.rowCount || !rootDirs.hasNumAt(kRootCommandRow, currentRoot)) return 0;
  return rootDirs.numAt(kRootCommandRow, currentRoot, __LINE__);
}

// An empty row answers "*", so a layer without file masks reads as one that takes all files.
const char *FileSet::firstFileMask() { return fileMasks.hasText(0) ? fileMasks.text(0) : "*"; }

// Tells whether the current layer narrows the files at all: "*" alone does not count, but a
// negated mask beside it does.
bool FileSet::hasRealFileMasks() {
  for (int i = 0; i < fileMasks.currentRowSize(); i++) {
    const char *mask = fileMasks.text(i);
    if (mask && strcmp(mask, "*")) return true;
  }
  return false;
}

// Kind 1 gives the root's path, 2 the directory masks and any other kind the file masks, joined
// with a space after each. "*" is left out, so a layer holding nothing else gives an empty text.
// The joined text lies in scratch and is lost when a root or mask is added or this is called
// again.
const char *FileSet::masksText(int kind) {
  scratch[0] = 0;
  if (!currentRootPath(true) || currentLayer < 0) return scratch;
  if (kind == 1) return rootPath();
  NamedArray &masks = kind == 2 ? dirMasks : fileMasks;
  for (int i = 0; i < masks.rowSize(currentLayer); i++) {
    const char *mask = masks.textAt(currentLayer, i);
    if (mask && strcmp(mask, "*")) strcatf(scratch, 3996, "%s ", mask);
  }
  return scratch;
}

// Sends the count under countKind and the joined masks under the next number, or just noneText for
// an empty row. countText is a printf format that takes one int. The texts lie in static buffers,
// so the callback must copy what it wants to keep.
void FileSet::addMasksTo(NamedArray &array, int layer, int countKind, const char *countText,
                          const char *noneText, void (*report)(int kind, const char *text)) {
  static char joined[4096];
  static char heading[100];
  joined[0] = 0;
  int count = array.rowSize(layer);
  for (int i = 0; i < count; i++) strcatf(joined, sizeof joined, "%s ", array.textAt(layer, i));
  if (!count) {
    report(countKind, noneText);
    return;
  }
  snprintf(heading, sizeof heading, countText, count);
  report(countKind, heading);
  report(countKind + 1, joined);
}

// Reports each root as kinds 1 and 2, its directory masks as 3 and 4 and its file masks as 5 and
// 6. Rows are addressed by number, so the selected root and layer stay as they were.
int FileSet::describe(void (*report)(int kind, const char *text)) {
  static char title[100];
  for (int i = 0; rootDirs.rowCount && rootDirs.hasTextAt(kRootPathRow, i); i++) {
    int layer = rootDirs.numAt(kRootLayerRow, i, __LINE__);
    snprintf(title, sizeof title, "directory tree %d:", i + 1);
    report(1, title);
    report(2, rootDirs.textAt(kRootPathRow, i));
    // A root whose layer number is out of range is still listed, but without masks.
    if (layer < 0 || layer >= layerCount()) continue;
    addMasksTo(dirMasks, layer, 3, "... uses %d dir masks:", "... uses no dir masks.", report);
    addMasksTo(fileMasks, layer, 5, "... uses %d file masks:", "... uses no file masks.", report);
  }
  return 0;
}

void FileSet::dump() {
  printConsole("=== fileset begin ===\n");
  for (int i = 0; i < rootCount(); i++) {
    // The command row can be shorter than the path row, so its entry is tested before it is read.
    int command = rootDirs.hasNumAt(kRootCommandRow, i) ? rootDirs.numAt(kRootCommandRow, i, __LINE__) : 0;
    printConsole("] ROOT %s -> layer %d, cmd %d\n", rootDirs.textAt(kRootPathRow, i),
                 rootDirs.numAt(kRootLayerRow, i, __LINE__), command);
  }
  for (int layer = 0; layer < layerCount(); layer++) {
    printConsole("] layer %d:\n", layer);
    printConsole("]  dmsk:\n");
    for (int i = 0; i < dirMasks.rowSize(layer); i++) printConsole("]   %s\n", dirMasks.textAt(layer, i));
    printConsole("]  fmsk:\n]   ");
    for (int i = 0; i < fileMasks.rowSize(layer); i++) printConsole("%s, ", fileMasks.textAt(layer, i));
    printConsole("\n");
  }
  printConsole("=== fileset end ===\n");
}
