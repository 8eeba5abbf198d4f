/*
 * Carries a load from the user's choice to the finished display. View::openZipFile takes a path or
 * asks for one, and loadTexts brackets the loader thread with beginViewLoad, which marks the view
 * busy and clears or keeps the old texts, and endViewLoad, which closes the set, places the view
 * and ends the busy state. The filter functions turn the file and folder masks into the parameter
 * text of a folder load. The choosers return static buffers, overwritten by their next call.
 */
#include "app/load_commands.h"

#include <windows.h>

#include <commdlg.h>
#include <direct.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "store/load_callbacks.h"
#include "store/load_stats.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/wide_paths.h"
#include "core/host_callbacks.h"
#include "core/library_startup.h"
#include "core/snapfile_writer.h"
#include "core/strings.h"
#include "interact/bookmark_set_file.h"
#include "interact/message_handler.h"
#include "store/busy_mode.h"
#include "view/master_frame.h"
#include "view/view.h"
#include "view/view_operations.h"

// Sets the load globals afresh, so a stop or a callback left from an earlier load does not reach
// this one. Settings special to one load have to be made after this call.
void prepareLoad(TextSet *target) {
  gAbortFlag.store(false, std::memory_order_relaxed);
  beginLoadInto(target);
  gWholeFileLoader = gConfigFile.fastLoad ? loadFileDataCallback : nullptr;
  gFileFilterCallback = nullptr;
  gReadSnapfilesDirect = 0;
}

void finishLoad(TextSet *target) {
  target->finish();
  gLoadStats.report();
  clearToolCaches(0);
}

// Decides whether a folder is loaded as a plain root or through the text that
// filteredDirParameters builds.
bool loadFiltersInUse() { return gConfigTable.fileMaskActive() || gConfigTable.dirMaskActive(); }

// Rewrites a blank-separated mask word by word: a word gets a leading star unless it starts with
// '!', so "src !test" becomes "*src !test". Runs of blanks shrink to one.
int subDirMaskToFileSet(const char *rawMask, char *out, int size) {
  if (gVerbose.trace) logMessage("dirmask-raw: \"%.80s\"", rawMask);
  int used = 0;
  out[0] = 0;
  for (const char *p = rawMask; *p;) {
    while (*p == ' ') p++;
    int length = 0;
    while (p[length] && p[length] != ' ') length++;
    // Reached when only blanks were left at the end of the mask.
    if (!length) break;
    bool star = *p != '!';
    int needed = (used ? 1 : 0) + (star ? 1 : 0) + length;
    // A mask that does not fit is refused whole, since a cut word would select other folders. For
    // "!test" as second word needed is 1 + 0 + 5 = 6.
    if (used + needed > size - 10) return logError(0, "sub dir mask is too long") + 9;
    used += snprintf(out + used, size - used, "%s%s%.*s", used ? " " : "", star ? "*" : "", length, p);
    p += length;
  }
  if (gVerbose.trace) logMessage("dirmask-pxk: \"%.80s\"", out);
  return 0;
}

static void logFilter(const char *label, bool active, const char *filter) {
  if (!active) return;
  logMessage("[blue] %s", label);
  logMessage("[blue] %s", filter);
}

// Builds, for folder C:\src with folder mask "lib" and file mask ".txt", the text -dir "C:\src"
// *lib -file .txt; an inactive filter leaves its part out, and an empty folder name becomes ".".
int filteredDirParameters(const char *folder, char *out, int size) {
  char name[4096];
  strcopy(name, folder, sizeof name);
  int length = static_cast<int>(strlen(name));
  // One pair of enclosing quotes is taken off, because the parameter text puts its own around the
  // name. A quote left after that would end the name early, so it is refused.
  if (length >= 2 && name[0] == '"' && name[length - 1] == '"') {
    memmove(name, name + 1, length - 2);
    name[length - 2] = 0;
  }
  if (strchr(name, '"')) return logError(0, "a name holding a double quote cannot be loaded: %s", name) + 9;
  bool fileFilter = gConfigTable.fileMaskActive();
  bool dirFilter = gConfigTable.dirMaskActive();
  logFilter("using filename filter:", fileFilter, gConfigTable.fileMask());
  logFilter("using sub dir filter:", dirFilter, gConfigTable.dirMask());
  char masks[1000] = "";
  if (dirFilter && subDirMaskToFileSet(gConfigTable.dirMask(), masks, sizeof masks)) return 9;
  snprintf(out, size, "-dir \"%s\" %s %s %s", name[0] ? name : ".", masks, fileFilter ? "-file" : "",
           fileFilter ? gConfigTable.fileMask() : "");
  return 0;
}

// Shortens a path below the current folder when the setting asks for it: with C:\work as current
// folder, C:\work\a\b.txt becomes a\b.txt and C:\work itself becomes ".". The comparison respects
// case, and a path that does not match stays as it is.
void relativeToCwd(char *path, int size) {
  if (!gConfigTable.getInt(kSettingLoadRelNames)) return;
  char cwd[MAX_PATH + 1];
  int n = static_cast<int>(GetCurrentDirectoryA(sizeof cwd, cwd));
  // When the buffer is too small the call answers the size it needs and the folder is not usable,
  // so the path is left alone.
  if (n <= 0 || n >= static_cast<int>(sizeof cwd)) return;
  if (!strcmp(path, cwd)) {
    strcopy(path, ".", size);
    return;
  }
  if (strncmp(path, cwd, n)) return;
  // Only a whole folder name is taken off: "C:\work" is no prefix of "C:\workshop\a".
  if (cwd[n - 1] == '\\')
    memmove(path, path + n, strlen(path + n) + 1);
  else if (path[n] == '\\')
    memmove(path, path + n + 1, strlen(path + n + 1) + 1);
}

const char *chooseFile(View *view, const char *title) {
  static char chosen[kLoadPathSize];
  char cwd[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof cwd, cwd);
  // The dialog also reads this buffer as the file name to propose, so it has to start empty.
  chosen[0] = 0;
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = view ? view->hwnd : nullptr;
  // Pairs of label and pattern, each ended by a zero; the literal's own zero closes the list.
  dialog.lpstrFilter = "All\0*.*\0Text\0*.TXT\0";
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = sizeof chosen;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  BOOL picked = GetOpenFileNameA(&dialog);
  if (gVerbose.trace) logMessage("cwd = %s", cwd);
  // The dialog may change the current folder while the user browses. It is put back also after a
  // cancel, and before relativeToCwd, which would otherwise measure against the folder browsed to.
  long restored = _chdir(cwd);
  if (gVerbose.trace) logMessage("%ld = chdir(%s)", restored, cwd);
  if (!picked) return nullptr;
  relativeToCwd(chosen, sizeof chosen);
  return chosen;
}

namespace {

// The folder the dialog picked, into out; false when none was picked.
bool pickedFolder(IFileOpenDialog *dialog, char *out, int size) {
  IShellItem *item = nullptr;
  if (dialog->GetResult(&item) != S_OK) return false;
  wchar_t *wide = nullptr;
  // Fails for an item that has no path in the file system, which then counts as nothing picked.
  bool named = item->GetDisplayName(SIGDN_FILESYSPATH, &wide) == S_OK;
  item->Release();
  if (!named) return false;
  // Exact or not at all: a look-alike name would load another folder.
  bool narrow = wideToNameExact(wide, -1, out, size) >= 0;
  if (!narrow) logError(0, "the chosen folder's name cannot be written in this code page.");
  CoTaskMemFree(wide);
  return narrow;
}

}  // namespace

// Needs COM initialised on the calling thread. Null means a cancel, a dialog that could not be
// opened or a name that could not be converted.
const char *chooseFolder(View *view, const char *title) {
  static char chosen[kLoadPathSize];
  chosen[0] = 0;
  IFileOpenDialog *dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void **>(&dialog)))) {
    logError(0, "the folder dialog cannot be opened.");
    return nullptr;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's own defaults; forcing file system items matches pickedFolder, which
  // needs a real path.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  wchar_t text[MAX_PATH + 1];
  if (MultiByteToWideChar(CP_ACP, 0, title, -1, text, MAX_PATH + 1) > 0) dialog->SetTitle(text);
  IShellItem *start = nullptr;
  DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, text);
  // On success the length leaves out the terminating zero; a larger value is the size needed, and
  // text then holds no folder. The dialog simply opens elsewhere if there is no start folder.
  if (length > 0 && length <= MAX_PATH &&
      SHCreateItemFromParsingName(text, nullptr, IID_IShellItem, reinterpret_cast<void **>(&start)) == S_OK) {
    dialog->SetFolder(start);
    start->Release();
  }
  bool picked = dialog->Show(view ? view->hwnd : nullptr) == S_OK && pickedFolder(dialog, chosen, sizeof chosen);
  dialog->Release();
  if (!picked) return nullptr;
  relativeToCwd(chosen, sizeof chosen);
  return chosen;
}

// The folder entries of the load menu (modes 0 and 1) choose a folder; the others a file.
static const char *chooseLoadPath(View *view, int mode) {
  if ((mode & ~1) == 0) return chooseFolder(view, "Select a folder for loading.");
  return chooseFile(view, "Select a .Zip file for loading.");
}

// Answers 0 only when the load reported success; edit mode, a failed bookmark save and an empty
// choice give 1 before any text is touched.
int View::openZipFile(int mode, const char *path) {
  if (isEditMode(this)) return 1;
  // Saved first, because a replacing load empties the bookmark list in clearTexts.
  if (saveCurrentBookmarkSet(this, 2106)) return 1;
  char chosen[kLoadPathSize] = "";
  if (path) {
    strcopy(chosen, path, kLoadPathUsed);
  } else if (const char *picked = chooseLoadPath(this, mode)) {
    strcopy(chosen, picked, kLoadPathUsed);
    logMessage("[info] selected path:");
    logMessage("[info] \"%s\"", chosen);
    repaint(0);
  }
  if (!chosen[0]) return 1;
  return loadTexts(chosen, mode, nullptr) ? 1 : 0;
}

void View::clearTexts() {
  textSet->clear();
  clearBookmarkList();
  // Every view of the set loses the block it cached: the blocks are gone.
  forEachView([this](View *view) {
    if (view->textSet == textSet) view->state.block = nullptr;
  });
  state.block = nullptr;
  state.currentLine = 0;
}

// Odd modes append; over nothing or over the intro text an append replaces, as there is
// nothing to append to.
bool appendsToTexts(View *view, int mode) {
  return (mode & 1) && view->textSet->blockCount > 0 && !view->isIntroText();
}

// On true the view stays busy and endViewLoad has to follow; on false the texts are as they were
// and *blocksBefore is not set. The block count is taken after the clearing, so endViewLoad can
// tell from it whether anything came in.
bool beginViewLoad(View *view, bool append, int *blocksBefore) {
  if (isEditMode(view)) return false;
  setBusy(1, view, 0);
  if (waitWhileBusy(view, "loading")) {
    clearBusy();
    return false;
  }
  suspendFilterModes(false);
  killAllViewTimers(view);
  invalidateAllPathMatches();
  view->recomposeAndRepaint(21061);
  TextSet *set = view->textSet;
  set->beginLoad();
  if (append) {
    logMessage("load: append text");
    set->dropIndex();
  } else {
    view->clearTexts();
    gColorTextMode = 0;
  }
  *blocksBefore = set->blockCount;
  // Has to come before the append settings below, as it resets the filter callback to null.
  prepareLoad(set);
  if (append) {
    gLoadState = kLoadSkipHeader;
    gFileFilterCallback = skipNoFileCallback;
  }
  return true;
}

// Counts taken over the texts before the load are no longer true: every view of the set
// searches its masks again over the new texts and keeps the place the load gave it.
static void recountAfterLoad(TextSet *set) {
  forEachView([set](View *view) {
    if (view->textSet == set && !view->filterMode) view->recountSearch();
  });
}

// Undoes what beginViewLoad set up and must run whatever the loader answered. An append that
// brought no block leaves the view where it was; a replacing load goes to the top and to bookmark
// set 1.
void endViewLoad(View *view, bool append, int blocksBefore, const char *what) {
  TextSet *set = view->textSet;
  gLoadTarget = nullptr;
  gFileFilterCallback = nullptr;
  finishLoad(set);
  view->takePrefixFlags(*set);
  if (append && set->blockCount > blocksBefore) {
    // The view shows where the new texts begin, with a little of the text before them.
    int first = set->blockAt(blocksBefore)->firstLine - 3;
    view->state.topLine = view->state.currentLine = first > 0 ? first : 0;
  } else if (!append) {
    view->state.topLine = view->state.currentLine = 0;
    view->selectBookmarkSet(1);
    if (bookmarkSetsInUse()) view->loadBookmarkSet();
  }
  gMasterFrame.updateMenu();
  gBusyKind.store(0, std::memory_order_relaxed);
  // True for an append that added nothing as well as for a replacing load that found nothing.
  if (set->blockCount == blocksBefore) {
    view->showMessage("[blue] no text files found to load.", false, true);
    logMessage("[note] directory empty, or contains binary files:");
    logMessage("[blue] %s", what ? what : "");
  }
  repaintAllViews(false);
  clearBusy();
  recountAfterLoad(set);
}

// Runs one whole load and returns the loader's status, or 1 when it could not begin.
int View::loadTexts(const char *path, int mode, StringTable *names) {
  // Decided before beginViewLoad, whose clearing would change the block count this looks at.
  bool append = appendsToTexts(this, mode);
  int blocksBefore = 0;
  if (!beginViewLoad(this, append, &blocksBefore)) return 1;
  int status = runFileLoaderThread(this, path, names, append);
  endViewLoad(this, append, blocksBefore, path);
  return status;
}

// path must hold size bytes and is filled with the preset first, so after a cancel it is not
// empty: go by the result. The dialog asks before an existing file is chosen and leaves the
// current folder alone, so there is no folder to restore as in chooseFile.
bool chooseSaveFile(HWND owner, const char *title, const char *preset, char *path, int size) {
  strcopy(path, preset, size);
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = "All\0*.*\0";
  dialog.lpstrFile = path;
  dialog.nMaxFile = size;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR;
  return GetSaveFileNameA(&dialog) && path[0];
}
