#pragma once
// The one set of roots and mask layers every walk works through: per root a layer of folder
// masks and file masks; the mask tests read the rows of the selected layer.
//
// "RootDirs" has three rows with one column per root: the path, the command code and the
// layer index. "DirMasks" and "FileMasks" have one row per layer.
#include <cstdint>

#include "core/coi_table.h"
#include "core/named_array.h"

struct FileSet {
  static const int kScratchSize = 4106;

  NamedArray rootDirs;
  NamedArray dirMasks;
  NamedArray fileMasks;
  int32_t currentRoot;
  int32_t currentLayer;  // the layer being built, or the selected root's; -1 none yet
  char scratch[kScratchSize];
  // The file masks given so far in the layer being built decide which may follow.
  int32_t allGiven;
  int32_t positiveGiven;
  int32_t negativeGiven;

  FileSet();
  ~FileSet() { release(); }
  FileSet(const FileSet &) = delete;
  FileSet &operator=(const FileSet &) = delete;

  void clearMaskFlags();
  void clear();
  void release();
  int ensureRootRows(int tline);
  int beginLayer(bool withCommand);
  int addRoot(const char *path, int tline, bool noCommand);
  int setRootCommand(int code);
  int addDirMask(const char *mask);
  int addFileMask(const char *mask);
  // Flags: 1 a layer without file masks gets "*"; 2 a set without roots gets ".".
  int autoComplete(int flags);
  int checkLayers();
  void rewind();
  int rootCount();
  int layerCount();
  bool hasRoots();
  bool hasRoot(int index);
  const char *selectRoot(int index);
  const char *rootPath();
  // The path of root index without selecting it; null past the last.
  const char *rootPathAt(int index);
  const char *currentRootPath(bool nullIfNone);
  int rootCommand();
  const char *firstFileMask();
  bool hasRealFileMasks();
  // Kind 1 the root path, 2 the folder masks, 3 the file masks of the current layer.
  const char *masksText(int kind);
  // Kinds: 1 title, 2 root path, 3 and 4 folder masks, 5 and 6 file masks.
  int describe(void (*report)(int kind, const char *text));
  void dump();

 private:
  int openLayerRow(NamedArray &array, int layer);
  void addMasksTo(NamedArray &array, int layer, int countKind, const char *countText,
                 const char *noneText, void (*report)(int kind, const char *text));
};

extern FileSet gFileSet;
extern CoiTable gExplicitFiles;  // files named one by one; walked besides the roots
extern uint8_t gAnyGiven;        // "-any": the first layer may be without roots
extern uint8_t gGuiHost;         // the program runs as a GUI: softer file-mask warnings
