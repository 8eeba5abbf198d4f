/*
 * Prepares a view's drawing surfaces before a paint. Contexts are made once and kept, bitmaps too
 * small for the desktop are dropped, and missing ones are created. A back buffer failure stops the
 * paint, while a cache failure only turns the setting off.
 */
#include "view/back_buffer.h"

#include "settings/config_table.h"
#include "log/message_log.h"
#include "view/display_cache.h"
#include "view/pixel_image.h"
#include "view/view.h"

namespace {

const int kCacheExtraHeight = 800;

void clearDisplayCache(View *view) {
  if (view->displayCache) view->displayCache->clear();
}

void dropCacheBitmap(View *view) {
  // The bitmap must leave the context first, since GDI does not delete one that is still selected.
  // The cache entries go with it, as their pixels are gone.
  SelectObject(view->cacheDc, view->savedCacheObject);
  view->savedCacheObject = nullptr;
  DeleteObject(view->cacheBitmap);
  view->cacheBitmap = nullptr;
  clearDisplayCache(view);
}

void createCacheBitmap(View *view, HDC paintDc, int width, int height) {
  view->cacheWidth = width;
  view->cacheHeight = height;
  view->cacheBitmap = CreateCompatibleBitmap(paintDc, width, height);
  if (!view->cacheBitmap) {
    logError(0, "cannot create display cache (%d,%d)", width, height);
    // With the setting off, later paints do not try and log this again.
    configSetBool(kSettingDisplayCache, false);
  } else if (!view->cacheDc) {
    logError(0, "missing display cache context");
    configSetBool(kSettingDisplayCache, false);
    DeleteObject(view->cacheBitmap);
    view->cacheBitmap = nullptr;
  } else {
    view->savedCacheObject = SelectObject(view->cacheDc, view->cacheBitmap);
  }
  clearDisplayCache(view);
}

}  // namespace

int prepareBackBuffer(View *view, HDC paintDc) {
  if (!view->backDc) view->backDc = CreateCompatibleDC(paintDc);
  if (!view->cacheDc) view->cacheDc = CreateCompatibleDC(paintDc);
  if (!gSpriteSheet.dc || !view->backDc) {
    logError(0, "device context failure, no drawing");
    return -1;
  }
  RECT desktop;
  GetWindowRect(GetDesktopWindow(), &desktop);
  int width = desktop.right - desktop.left, height = desktop.bottom - desktop.top;
  // A desktop of 1920 by 1080 asks for a cache of 1920 by 1880.
  int cacheHeight = height + kCacheExtraHeight;
  // Either dimension is enough: turning the desktop from 1920 by 1080 to 1080 by 1920 makes a new
  // bitmap.
  if (view->backBitmap && (view->backWidth < width || view->backHeight < height)) {
    DeleteObject(view->backBitmap);
    view->backBitmap = nullptr;
  }
  if (view->cacheBitmap && (view->cacheWidth < width || view->cacheHeight < cacheHeight)) dropCacheBitmap(view);
  if (!view->backBitmap) {
    // Made from the paint context because a fresh memory context would give a monochrome bitmap.
    view->backBitmap = CreateCompatibleBitmap(paintDc, width, height);
    if (!view->backBitmap) {
      logError(0, "CreateBM failed (2)");
      return -1;
    }
    view->backWidth = width;
    view->backHeight = height;
  }
  if (configGetBool(kSettingDisplayCache) && !view->cacheBitmap) createCacheBitmap(view, paintDc, width, cacheHeight);
  return 0;
}
