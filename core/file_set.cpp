#include "core/file_set.h"

#include "core/init_order.h"

PXK_LIB_GLOBAL FileSet gFileSet;

FileSet::FileSet()
    : rootDirs("RootDirs"), dirMasks("DirMasks"), fileMasks("FileMasks"), currentRoot(0),
      currentLayer(-1) {}
