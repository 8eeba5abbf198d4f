// The network layer needs winsock2.h ahead of windows.h.
#include <winsock2.h>

#include "app/program_start.h"

#include <ole2.h>

#include <cstdlib>
#include <cstring>

#include "view/background_picture.h"
#include "settings/clipboard_holder.h"
#include "settings/code_pages.h"
#include "settings/command_line.h"
#include "settings/config_file.h"
#include "settings/config_table.h"
#include "view/cursors.h"
#include "settings/fonts.h"
#include "store/load_stats.h"
#include "log/message_log.h"
#include "app/message_loop.h"
#include "app/program_stop.h"
#include "app/shell_integration.h"
#include "app/start_request.h"
#include "app/startup_load.h"
#include "store/text_set.h"
#include "settings/word_chars.h"
#include "archive/load_limit.h"
#include "core/binary_text.h"
#include "core/disk_cache.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "core/strings.h"
#include "interact/bookmark_set_file.h"
#include "net/tcp_layer.h"
#include "view/embedded_images.h"
#include "view/master_frame.h"
#include "view/pixel_image.h"
#include "view/syntax_keywords.h"
#include "view/view.h"
#include "view/view_state.h"
#include "view/window_classes.h"

uint8_t gStartupDone;
int64_t gStartTick;

namespace {

// The library's hooks and switches, before the settings are read.
void startLibrary() {
  gHighCharThreshold = 0xC0;
  fillWordCharTables();
  gHostMessageCallback = libraryMessageCallback;
  setArchiveSupport(1);
  installArchiveLogBridge();
  // The limit is handed over as its low and high 32-bit halves: 5000000000 becomes 705032704 and
  // 1. The cast to 64 bits before the shift keeps a shift by 32 defined whatever the width of
  // gMemLimit.
  setMaxLoadSize(static_cast<uint32_t>(gMemLimit), static_cast<uint32_t>(static_cast<uint64_t>(gMemLimit) >> 32));
  setDiskCacheEnabled(1);
  gHostYesNoCallback = askSaveDownloads;
  setNetWaitSeconds(30);
}

// The setting table, the configuration text, TARN_CONFIG and the options; the cursor ends on
// the rest of the command line. 0, or 9 after the start-up error box.
int startSettings(const char **cursor) {
  if (gConfigTable.init()) return reportStartupError("TWConfig init failed", 9) + 9;
  if (gConfigTable.apply()) return reportStartupError("TWConfig init failed (2)", 9) + 9;
  if (parseCommandLine(&gConfigFile, cursor)) return reportStartupError("Config init failed", 9) + 9;
  gConfigFile.startupFinished = 1;
  // Miles on US English systems, unless the configuration, TARN_CONFIG or -miles chose; as a
  // default it is not written into the configuration file.
  bool chosen = gConfigFile.keywordTexts[kSettingShowMiles] || gConfigFile.isTouched(kSettingShowMiles);
  // 1033 (0x0409) is the Windows language identifier of US English. The test depends on the
  // touched marks, so it has to run before finishStartup clears them.
  if (!chosen && GetSystemDefaultUILanguage() == 1033) gConfigTable.setRawInt(kSettingShowMiles, 1);
  clearBookmarkList();
  gLoadStats.begin(0);
  logShellDllVersions();
  initKeywordSets();
  loadBackgroundImage();
  setSnapAttributes(0xffff);
  gGuiHost = 1;
  return 0;
}

// Sets the default area first, so a configured area or space only overrides it. A syntax error is
// logged and start-up goes on. It needs the settings read, and startFonts needs the area width it
// leaves.
void placeFrame() {
  gMasterFrame.initArea();
  if (gConfigFile.area[0] && gMasterFrame.setAreaFromText(gConfigFile.area)) {
    logError(0, "config: wrong syntax for area");
    logError(0, "supply x:y:w:h");
  }
  if (gConfigFile.space[0] && gMasterFrame.setSpaceFromText(gConfigFile.space)) {
    logError(0, "config: wrong syntax for space");
    logError(0, "supply vertical:horizontal");
    logError(0, "supply top:right:bottom:left");
  }
}

// Switches to the second main font when the frame area is at least autoFont2Width wide: with 1920,
// an area of 1920 switches and one of 1919 does not. Zero or a negative width turns the switch
// off.
void startFonts() {
  if (gBackgroundLoaded) createConfiguredBackground();
  createFonts();
  int width = gConfigFile.autoFont2Width;
  if (width > 0 && gMasterFrame.areaWidth >= width) {
    logMessage("high resolution, using mainfont2");
    gConfigTable.setInt(kSettingUseMainFont1, 0);
    gConfigTable.setInt(kSettingUseMainFont2, 1);
    gUseMainFont2 = 1;
  }
}

// Half the free memory, within 128 and 1000 MB, unless "maxload" gave the limit.
void setSafeLoadLimit() {
  if (gConfigFile.loadLimitGiven) return;
  MEMORYSTATUSEX memory = {};
  // The call fails unless dwLength is set first. After a failure the zeroed structure reports no
  // free memory, and the limit becomes the minimum of 128.
  memory.dwLength = sizeof memory;
  GlobalMemoryStatusEx(&memory);
  // Dividing bytes by 2000000 halves and converts to MB in one step: 1500000000 free bytes give
  // 750, 100000000 give 50 and are raised to 128, 8000000000 give 4000 and are cut to 1000.
  uint64_t limit = memory.ullAvailPhys / 2000000;
  gSafeLoadLimitMb = static_cast<int32_t>(limit < 128 ? 128 : limit > 1000 ? 1000 : limit);
  logMessage("safe load limit = %lu mbytes", static_cast<unsigned long>(gSafeLoadLimitMb));
}

// 0, or the exit code after a box.
int registerClasses(HINSTANCE instance, int showCommand) {
  setViewClassName(gConfigFile.instanceName);
  if (!registerViewClass(instance)) {
    showMessageBox(nullptr, "cannot register view class", "error", MB_OK);
    // Any non-zero result ends startWindows, and runProgram passes it on as the exit code.
    return -1;
  }
  if (!registerFrameClass(instance)) {
    showMessageBox(nullptr, "cannot register master class", "error", MB_OK);
    return -1;
  }
  setInstanceHandle(instance, showCommand);
  return 0;
}

// Both pictures are required: loadPng answers non-zero on failure, and either failure ends
// start-up before the first view is opened.
int decodeImages() {
  if (gSpriteSheet.loadPng(gSpriteSheetPng.data, gSpriteSheetPng.size)) {
    showMessageBox(nullptr, "cannot load\nimage resources (1)", "fatal error", MB_OK);
    return 9;
  }
  if (gLogoImage.loadPng(gLogoPng.data, gLogoPng.size)) {
    showMessageBox(nullptr, "cannot load\nimage resources (2)", "fatal error", MB_OK);
    return 9;
  }
  return 0;
}

// Given to the clipboard holder as a function, not as a handle, so the window is looked up at each
// call. The answer is null while no view exists.
HWND firstViewWindow() {
  View *view = firstView();
  return view ? view->hwnd : nullptr;
}

View *openFirstView(bool help) {
  View *view = gMasterFrame.insertView(0);
  if (!view) return nullptr;
  gClipboardHolder.owner = firstViewWindow;
  view->wordHighlightList();
  if (help) view->showHelp(nullptr);
  view->repaint(0);
  if (clipAutomationEnabled()) joinClipboardChain();
  return view;
}

// The masks given with -find and -path.
void applyStartMasks(View *view) {
  // An empty text means that no mask was given, and the view keeps the one it has.
  if (gConfigFile.startFind[0]) view->setFindMask(gConfigFile.startFind, false);
  if (gConfigFile.startPath[0]) view->setPathMask(gConfigFile.startPath, false);
}

// The default bookmark path has to be in place before the bookmark set is loaded. gStartupDone is
// set before the intro text is composed again, because the views read that flag.
void finishStartup(View *view) {
  if (!gConfigTable.hasBookmarkPath()) gConfigTable.setBookmarkPath("zz-bookmarks");
  if (bookmarkSetsInUse()) view->loadBookmarkSet();
  if (gConfigFile.startNote[0]) view->showMessageF("%s", gConfigFile.startNote);
  gStartupDone = 1;
  if (view->isIntroText()) view->recomposeAndRepaint(21012);
  gMasterFrame.updateMenu();
  // Comes after the setting changes start-up makes itself, so that those do not count as touched
  // from here on.
  gConfigFile.clearTouched();
  gStartTick = getTickCount64();
}

// The rest of the command line in a copy that also holds the longest item name that may
// replace a single path.
char *copyRest(const char *rest, int *size) {
  // A rest of 5000 characters gets 5100 bytes, or kStartRestMin if that is larger. The size goes
  // back to the caller, because decideStartRequest needs the bound of the buffer.
  int length = static_cast<int>(strlen(rest));
  *size = length + 100 > kStartRestMin ? length + 100 : kStartRestMin;
  char *copy = static_cast<char *>(malloc(*size));
  if (copy) strcopy(copy, rest, *size);
  return copy;
}

int startWindows(HINSTANCE instance, const char *rest, int showCommand) {
  int size = 0;
  char *copy = copyRest(rest, &size);
  if (!copy) return reportOutOfMemory(34541, static_cast<int64_t>(strlen(rest)) + 100) + 9;
  // From here the stop code owns the copy. The early returns below must not free it; stopProgram
  // does.
  setCommandLineCopy(copy);
  startFonts();
  loadCursors(instance);
  setSafeLoadLimit();
  int rc = registerClasses(instance, showCommand);
  if (rc) return rc;
  StartRequest request;
  if (decideStartRequest(copy, size, &request)) return 9;
  // The store is empty: finishing it gives it the intro collection.
  if (request.intro) gTextSet.finish();
  if ((rc = decodeImages())) return rc;
  if (gConfigFile.noDictionary) {
    gConfigTable.setInt(kSettingGlobalDict, 0);
    logMessage("dictionary disabled by -nodict.");
  }
  View *view = openFirstView(request.help || gConfigFile.helpRequest);
  if (!view) return 9;
  // rc is set only when there is something to load. A failed load ends the program before the
  // message loop, with the load's code as exit code.
  if (request.loadKind != kStartNoLoad && (rc = runStartupLoad(view, request, copy))) return rc;
  applyStartMasks(view);
  finishStartup(view);
  return 0;
}

}  // namespace

// Runs start-up, the message loop and the stop. Each stage runs only while rc is 0, but
// stopProgram is always reached, so it must cope with a start-up that ended at any stage. A failed
// OleInitialize is reported and does not end the program.
int runProgram(HINSTANCE instance, const char *commandLine, int showCommand) {
  HRESULT ole = OleInitialize(nullptr);
  if (FAILED(ole)) reportStartupError("OleInitialize failed", static_cast<int>(ole));
  clearMessageLog();
  gCodePageTable.init(static_cast<int>(GetACP()));
  srand(GetTickCount());
  detectModeByExeName();
  gStartTick = getTickCount64();
  startLibrary();
  const char *rest = commandLine ? commandLine : "";
  int rc = startSettings(&rest);
  if (!rc) {
    placeFrame();
    rc = startWindows(instance, rest, showCommand);
  }
  if (!rc) rc = runMessageLoop();
  // SUCCEEDED also covers S_FALSE, the answer when OLE was already initialised on this thread;
  // that call needs its OleUninitialize too.
  stopProgram(SUCCEEDED(ole));
  return rc;
}
