// What the buttons and switches of the setup dialog do beyond storing their value.
#include <windows.h>

#include <cstdlib>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "settings/fonts.h"
#include "app/load_commands.h"
#include "log/message_log.h"
#include "app/setup_dialog.h"
#include "app/shell_integration.h"
#include "core/strings.h"
#include "interact/message_handler.h"
#include "view/view.h"
#include "view/view_operations.h"
#include "view/view_state.h"

namespace {

const char kAdminHint[] = "ERROR: missing admin rights. Please rerun Tarnwell as Administrator to allow such changes.";
const char kGroupAdminHint[] = "rerun Tarn as Admin to allow changes.";
const char kPortableQuestion[] =
    "You are about to create an explorer command\nthat calls your Portable Executable.\n\n1. your Portable "
    "Executable must always be present\nto allow use of that command.\n\n2. to remove the explorer command, you "
    "must run\nyour Portable Executable, then use Setup again.\n\nDo you really want to continue?";

// Groups count from 1, and the row of group n is kSettingRegisterAll + n. registryAction uses this
// both ways, so the rows must stay consecutive.
const int kExtensionGroups = 4;
const int kMaxHistorySteps = 15;

// The rows of font slots 0..3 follow one pattern from their selector switch on; the menu
// font (slot 4) has no selector, spacing or step buttons.
const int kFontRowFirst = 172;
// Slot 1 starts at row 172 + 9 = 181, which puts its name row at 183 and its change button at 185.
const int kFontRowsPerSlot = 9;
enum FontRowPart { kFontSelector = 0, kFontChange = 4, kFontLess = 6, kFontMore = 7 };
const int kMinLineSpacing = -30;
const int kMaxLineSpacing = 100;

int fontNameRow(int slot) { return slot < 4 ? kFontRowFirst + kFontRowsPerSlot * slot + 2 : kSettingMenuFont; }

void rebuildViewFonts() {
  broadcastCommand(2350, 0, 0);
  broadcastCommand(2352, 0, 0);
  broadcastCommand(2351, 0, 0);
}

// Makes the slot the one of its pair in use; true when that changed.
bool useFontSlot(int slot) {
  bool wasMain2 = gUseMainFont2 != 0, wasBook2 = (gBookFontFlags & 2) != 0;
  if (slot == 0 || slot == 1) {
    gUseMainFont2 = slot == 1;
    gConfigTable.setInt(kSettingUseMainFont1, slot == 0);
    gConfigTable.setInt(kSettingUseMainFont2, slot == 1);
  } else if (slot == 2 || slot == 3) {
    // Only bit 2 tells the book fonts apart; the other flag bits are kept.
    gBookFontFlags = slot == 3 ? gBookFontFlags | 2 : gBookFontFlags & ~2;
    gConfigTable.setInt(kSettingUseBookFont1, slot == 2);
    gConfigTable.setInt(kSettingUseBookFont2, slot == 3);
  }
  return wasMain2 != (gUseMainFont2 != 0) || wasBook2 != ((gBookFontFlags & 2) != 0);
}

// One step of a slot's line spacing, kept within -30..100; the views measure their rows again.
void stepLineSpacing(int slot, int step) {
  int name = fontNameRow(slot), list = name + 1;
  int spacing = gConfigTable.getListItem(list, 3);
  // Only the limit in the step's direction blocks: at 100 a step up is dropped, a step down gives
  // 99.
  if (step < 0 ? spacing <= kMinLineSpacing : spacing >= kMaxLineSpacing) return;
  spacing += step;
  gConfigTable.setListItem(list, 3, spacing);
  gConfigTable.setInt(name + 3, spacing);
  gConfigTable.touchIfPersisted(name);
  broadcastCommand(2350, 0, 0);
  broadcastCommand(2351, 0, 0);
}

void logRegistryMessage() {
  if (const char *message = gShellIntegration.takeMessage()) logMessage("%s", message);
}

// The views leave their filters (to return to them) and take the switch.
void broadcastSearchSwitch(int id, int state) {
  suspendFilterModes(true);
  broadcastCommand(2355, id, state);
  repaintAllViews(false);
}

void setExtensionRowsEnabled(bool on) {
  for (int id = kSettingRegisterAll; id <= kSettingRegisterXpi; id++) gConfigTable.setControlEnabled(id, on);
}

}  // namespace

// Carries out what a control does beyond its stored value. The result asks onControl to refill the
// controls, so an action that alters other rows must return true. The helpers use owner without
// testing it and rely on the check here.
bool SetupDialog::runAction(int id, int state) {
  View *view = owner;
  if (!view) return false;
  switch (id) {
    case 109:
    case 110:
    case 111:
    case 112:
      return configFileAction(id);
    case 116:
      return view->loadBookmarkSetFrom() == 0;
    case 117:
      return view->saveBookmarkSetTo() == 0;
    case 118:
      return view->clearBookmarkSet() == 0;
    case 119:
      view->showBookmarkMessages();
      return false;
    case 120:
      view->copyBookmarkList();
      return false;
    case 121:
      view->pasteClipboard(true);
      return false;
    case kSettingRegisterFolder:
    case kSettingRegisterAll:
    case kSettingRegisterZip:
    case kSettingRegisterJar:
    case kSettingRegisterTar:
    case kSettingRegisterXpi:
      return registryAction(id, state);
    case 132:
      createDesktopIcon(window);
      return false;
    case kSettingLoadSub:
    case kSettingLoadHidden:
    case kSettingLoadZips:
    case kSettingLoadBin:
    case kSettingLoadUtf:
      applyLibrarySwitch(id, state);
      return false;
    case 160:
      if (gConfigTable.hasWorkspacePath()) view->openZipFile(0, gConfigTable.workspacePath());
      return true;
    case kSettingAutoReload:
      view->repaint(0);
      return false;
    case kSettingAutoReloadMask:
      // Setting a timer that is already running restarts it, so the files are counted 700 ms after
      // the last change and not on each keystroke.
      SetTimer(window, kSetupMaskTimer, 700, nullptr);
      return false;
    case kSettingHiEditRes:
      view->recomposeAndRepaint(21260);
      return false;
    case kSettingHistoryMaxSteps:
      return clampHistorySteps();
    case 295:
      view->executeCommand(2252, 0, 0);
      return false;
    default:
      break;
  }
  if ((id >= kSettingAutoFilter && id <= kSettingMarkExcluded) || id == kSettingOneClickEdit)
    return searchSwitchAction(id, state);
  if (id >= kFontRowFirst && id <= 219) return fontAction(id, state);
  return false;
}

// Choices that must wait for the dialog to close set closeAction and return false; onControl then
// closes the dialog, and afterClose does the work.
bool SetupDialog::configFileAction(int id) {
  bool exists = false;
  const char *path = gConfigFile.locate(false, &exists);
  switch (id) {
    case 109:
      if (exists) {
        closeAction = kSetupCloseEditConfig;
        return false;
      }
      // SHIFT or CTRL: the suggestion that ignores the program's own folder.
      if (gShiftDown || gCtrlDown) path = gConfigFile.locate(true, &exists);
      // Copied into the record because afterClose needs the path after this call has ended.
      strcopy(targetPath, path ? path : "", sizeof targetPath);
      closeAction = kSetupCloseCreateSuggested;
      return false;
    case 110:
      // Only a result of 1 counts as changed settings and refills the controls.
      if (owner->reloadConfig(&exists, false) == 1) return true;
      logMessage("[blue] no changes in config file.");
      return false;
    case 111: {
      const char *chosen = chooseFile(owner, "select a tarn-config.txt file");
      if (!chosen || !chosen[0]) return false;
      gConfigFile.setPath(chosen);
      owner->reloadConfig(&exists, true);
      // afterClose has no work for this value: the file is loaded already, and setting it merely
      // makes onControl close the dialog.
      closeAction = kSetupCloseConfigLoaded;
      return true;
    }
    default:
      // Cancelling leaves closeAction at 0, so the setup dialog stays open.
      if (!chooseConfigTarget(window, targetPath, sizeof targetPath)) return false;
      closeAction = kSetupCloseCreateChosen;
      return false;
  }
}

// The paths here return true even after a failure, since the refill is what puts a taken-back
// switch on the screen.
bool SetupDialog::registryAction(int id, int state) {
  if (id == kSettingRegisterFolder) return state ? registerFolderAndClass() : unregisterFolderAndClass();
  if (id == kSettingRegisterAll) {
    // Only ticking "all" registers: taking the tick away leaves the single groups as they are.
    for (int group = 1; state && group <= kExtensionGroups; group++) {
      // Each group is unregistered and then registered again, and both must return 0. A failure
      // ends the loop; groups done before it stay registered and ticked.
      if (registerExtensionGroup(group, false) || registerExtensionGroup(group, true)) {
        registryFailed(kGroupAdminHint);
        break;
      }
      gConfigTable.setInt(kSettingRegisterAll + group, 1);
    }
    return true;
  }
  // A change to a single group, in either direction, takes the tick from "all".
  gConfigTable.setInt(kSettingRegisterAll, 0);
  if (registerExtensionGroup(id - kSettingRegisterAll, state != 0)) {
    registryFailed(kGroupAdminHint);
    // onControl has stored the new state already, so its opposite restores what was there before
    // the click.
    gConfigTable.setInt(id, !state);
  }
  return true;
}

// The switch shows what the registry holds: a refused or failed change takes it back.
bool SetupDialog::registerFolderAndClass() {
  if (gVerbose.portable && showConfigBox(kPortableQuestion, "Please Note:", MB_YESNO) != IDYES) {
    gConfigTable.setInt(kSettingRegisterFolder, 0);
    return true;
  }
  const char *exe = ownExePath();
  bool done = exe && registerFolderPopup(exe) == 0;
  // Folder command and archive class go together: if the class fails, the command just added is
  // removed again.
  if (done && registerArchiveClass() != 0) {
    unregisterFolderPopup();
    done = false;
  }
  if (!done) {
    registryFailed(kAdminHint);
    gConfigTable.setInt(kSettingRegisterFolder, 0);
    return true;
  }
  // The extension rows can be used only once this registration has succeeded;
  // unregisterFolderAndClass greys them again.
  setExtensionRowsEnabled(true);
  return true;
}

bool SetupDialog::unregisterFolderAndClass() {
  if (unregisterFolderPopup()) {
    registryFailed(kAdminHint);
    gConfigTable.setInt(kSettingRegisterFolder, 1);
    return true;
  }
  setExtensionRowsEnabled(false);
  unregisterArchiveClass();
  logRegistryMessage();
  return true;
}

void SetupDialog::registryFailed(const char *hint) {
  logRegistryMessage();
  showInfo(5000, "%s", hint);
}

bool SetupDialog::fontAction(int id, int state) {
  if (id == 219) {
    gConfigTable.setDefaultFonts();
    createFonts();
    rebuildViewFonts();
    return true;
  }
  // Splits the id into slot and part: 187 - 172 = 15, so slot 1 and part 6, its button for less
  // spacing.
  int slot = (id - kFontRowFirst) / kFontRowsPerSlot, part = (id - kFontRowFirst) % kFontRowsPerSlot;
  switch (part) {
    case kFontSelector:
      if (!state) return true;
      break;
    case kFontChange:
      owner->chooseFont(slot);
      break;
    case kFontLess:
    case kFontMore:
      stepLineSpacing(slot, part == kFontLess ? -1 : 1);
      break;
    default:
      return false;
  }
  // Changing a slot's font or spacing also puts that slot into use. Pressing "less" on slot 1
  // while slot 0 is active thus switches the main font, and only such a switch rebuilds the fonts
  // here.
  if (useFontSlot(slot)) rebuildViewFonts();
  return true;
}

// A search switch goes to every view; one-click search and one-click edit exclude each
// other, so switching one on switches the other off.
bool SetupDialog::searchSwitchAction(int id, int state) {
  int other = id == kSettingOneClickSearch ? kSettingOneClickEdit : id == kSettingOneClickEdit ? kSettingOneClickSearch : 0;
  // True only if the other switch was really on. It then needs a redraw, which is why this is also
  // the return value.
  bool otherOff = other && state && gConfigTable.getInt(other);
  if (otherOff) gConfigTable.setInt(other, 0);
  // One-click edit itself is not broadcast; the views only hear that one-click search went off
  // because of it.
  if (id != kSettingOneClickEdit)
    broadcastSearchSwitch(id, state);
  else if (otherOff)
    broadcastSearchSwitch(kSettingOneClickSearch, 0);
  return otherOff;
}

// A number in range is left as typed: 7 stays, 20 becomes 15 and -3 becomes 0. Empty or
// non-numeric text reads as 0 and is not rewritten, so the field can be cleared while typing.
bool SetupDialog::clampHistorySteps() {
  int steps = atoi(gConfigTable.getString(kSettingHistoryMaxSteps));
  int clamped = steps < 0 ? 0 : steps > kMaxHistorySteps ? kMaxHistorySteps : steps;
  if (clamped == steps) return false;
  gConfigTable.setTextNumber(kSettingHistoryMaxSteps, clamped);
  showInfo(5000, "up to %d history steps are supported.", kMaxHistorySteps);
  return true;
}

int View::clearBookmarkSet() {
  clearBookmarkList();
  // Reset along with the list, so the index does not refer to an entry that is gone.
  gBookmarkIndex = -1;
  repaintAllViews(false);
  return 0;
}
