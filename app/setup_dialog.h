#pragma once
// The setup dialog: a modal dialog of five pages whose controls are the rows of the setting
// table (a control's id is its row's id), and what its buttons and switches do.
#include <windows.h>

#include <cstdint>

struct View;

const int kSetupDialogTemplate = 100;
const int kSetupTextSize = 10000;
const int kSetupTargetSize = 590;
const int kSetupPages = 5;
const int kSetupPageButton = 100;  // the button of page n has the id 100 + n
const int kSetupInfoField = 136;   // the first page's information field, also the key tester's
const int kSetupKeyTimer = 15;     // tests the numeric keypad every 200 ms
const int kSetupMaskTimer = 17;    // counts the files of a changed auto-reload mask

// What happens once the dialog has closed.
enum SetupCloseAction {
  kSetupCloseNone = 0,
  kSetupCloseEditConfig = 1,
  kSetupCloseCreateSuggested = 2,
  kSetupCloseCreateChosen = 3,
  kSetupCloseConfigLoaded = 4
};

struct SetupDialog {
  int32_t templateId;
  View *owner;
  HWND window;
  int32_t infoField;  // the current page's information field, -1 none
  char text[kSetupTextSize];
  int64_t infoExpiry;  // tick when the information text is cleared, 0 none
  uint8_t infoShown;   // a timed text is on display; hover help waits for it
  int32_t hoverId;     // the control whose help is on display, 0 none
  uint8_t initialised;
  int32_t closeAction;
  char targetPath[kSetupTargetSize];

  // 0 once the dialog has closed; 9 when one is open already or it cannot be shown.
  int show(View *view);
  static INT_PTR CALLBACK dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR onExtraMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void fillControls();
  void showPage(int page);
  // Writes into the page's information field; a display time above 0 keeps hover help away
  // until it is cleared.
  void showInfo(int ms, const char *format, ...) __attribute__((format(gnu_printf, 3, 4)));
  void afterClose(View *view);

  // The control with the id was used: its row takes the control's value, then the id's action
  // runs. True when the action changed settings that the controls show.
  bool onControl(int id, int notification);
  bool runAction(int id, int state);
  void close();

private:
  void fillControl(int id);
  void showHoverHelp(HWND control);
  void expireInfo();
  void keyTesterInit();
  void onKeyTimer();
  bool onMouseMessage(UINT message, WPARAM wParam);
  void writeTesterText(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  bool storeText(int id);
  bool registryAction(int id, int state);
  bool registerFolderAndClass();
  bool unregisterFolderAndClass();
  bool fontAction(int id, int state);
  bool searchSwitchAction(int id, int state);
  bool configFileAction(int id);
  bool clampHistorySteps();
  void registryFailed(const char *hint);
};

extern SetupDialog *gSetupDialog;  // the open dialog, null while none is open
extern int32_t gSetupPage;         // the page shown last, 1..5

bool isSetupDialogOpen();
// Opens the dialog modally on the page (1..5, or -1 for the page shown last) for the view;
// the status of SetupDialog::show once it has closed.
int openSetupPage(View *view, int page);
void enableDialogItem(HWND dialog, int id, bool on);
// The save dialog for a new configuration file; false when none was chosen.
bool chooseConfigTarget(HWND owner, char *path, int size);


