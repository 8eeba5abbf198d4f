#include "app/program_stop.h"

#include <ole2.h>

#include <cstdlib>

#include "app/clipboard_holder.h"
#include "app/config_file.h"
#include "app/cursors.h"
#include "app/fonts.h"
#include "app/message_log.h"
#include "app/text_set.h"
#include "core/library_startup.h"
#include "interact/bookmark_set_file.h"
#include "interact/message_handler.h"
#include "view/background_image.h"
#include "view/builtin_pictures.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"
#include "view/syntax_keywords.h"
#include "view/view.h"

namespace {

char *gCommandLineCopy;

// From the last view to the second, then the first.
void deleteViews() {
  while (gViewCount > 0) {
    View *view = gViewTable[gViewCount];
    gViewTable[gViewCount--] = nullptr;
    delete view;
  }
  if (gMasterFrame.frameWindow) DestroyWindow(gMasterFrame.frameWindow);
  gMasterFrame.frameWindow = nullptr;
}

void freeDisplayObjects() {
  gTextSet.clear();
  gSpriteSheet.release();
  deleteFonts();
  deleteCursors();
  freeBackgroundImage();
  deleteSpareBitmap();
  freeBuiltinPictures();
  freeKeywordSets();
  gAlphaBlend.release();
}

}  // namespace

void setCommandLineCopy(char *copy) {
  free(gCommandLineCopy);
  gCommandLineCopy = copy;
}

void stopProgram(bool oleReady) {
  if (View *view = firstView()) saveCurrentBookmarkSet(view, 2101);
  gClipboardHolder.clear();
  deleteViews();
  freeDisplayObjects();
  shutdownToolLibrary();
  gConfigFile.clear();
  gConfigBackup.clear();
  setCommandLineCopy(nullptr);
  free(gMessageHistoryText);
  gMessageHistoryText = nullptr;
  gWorkers.clear();
  if (oleReady) OleUninitialize();
}
