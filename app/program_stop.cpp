/*
 * Takes the program down. stopProgram saves the session while the views still exist, deletes the
 * views and the frame window, then frees the texts and display objects they used, and clears the
 * configuration after that. It also frees the command line copy, which setCommandLineCopy owns and
 * replaces.
 */
#include "app/program_stop.h"

#include <ole2.h>

#include <cstdlib>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "view/cursors.h"
#include "settings/fonts.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/library_startup.h"
#include "app/session_save.h"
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
    // The table is filled from index 1, so three views go in the order 3, 2, 1. The slot is
    // emptied and the count lowered before the delete, so the table no longer lists a view that is
    // being destroyed.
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
  if (!sessionSaved()) saveSession(firstView(), false);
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
