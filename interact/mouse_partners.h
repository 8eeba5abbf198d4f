#pragma once
// What the mouse handling, the border clicks, the activation and the small dialogs ask of
// the selection, the bookmark column, the sends, the cross-view jumps and the Find dialog,
// and of the view buttons, tooltips, scroll bar, pop-ups and fly-over. Those are built
// beside them; until they land, mouse_partners.cpp answers in the least form, each function
// standing for the operation of the same name.
#include <windows.h>

struct View;

// Selection, sends, help links and scrolling.
int extendSelection(View *view, int line, int column, int gesture, int flags);
int selectionAction(View *view, int search, int bookmark, int action, int flags);
// 0 when a word under the mouse was marked as the view's word selection.
int selectAtMouse(View *view, int wholeLine, int raw);
// 0 selected (the word goes to the selection and the state's selected text), 1 no
// character there, 2 only blanks.
int selectWordAt(View *view, int row, int column, int lineStart);
void sendToView(View *view, const char *text, int code);
int followHelpLink(View *view, int line, int column, int otherView, int *outLinkChar, int test);
bool scrollToBarPosition(View *view, int x, int y);
void pageUp(View *view, int rows);
void pageDown(View *view, int rows);

// The bookmark column and result lines.
bool onBookmarkClick(View *view, int x, int y, int addZone, int button, int *outIndex);
bool bookmarkTargetView(View *view, int startX, int x);
bool isBookmarkDragged(const View *view);
bool isBorderDragged(const View *view);
bool dragBookmark(View *view, int x, int y);
bool dragBookmarkBorder(View *view, int x, int y);
void endBookmarkDrag(View *view);
bool endBorderDrag(View *view);
// True while an entry is carried to another view; its entry index and starting x.
bool bookmarkDragToView(const View *view, int *outEntry, int *outStartX);
void clearBookmarkDragToView(View *view);
bool isOnBookmarkBorder(View *view, int x, int y);
bool bookmarkSetButtonAt(View *view, int x, int y);
int enterTextFromFilteredLine(View *view, int row, int column, int anyCell);
void enterTextInOtherView(View *view, int row, int column, int button, int anyCell);
void setLocked(View *view, int value);

// The Find dialog follows the active view; the views minimised together come back.
void findDialogFollow(View *view);
bool restoreMinimizedViews(View *view);
void placeDialogNearView(HWND dialog);
// A user key command bound to the name; true when one ran.
bool runUserKey(View *view, const char *name);

// Tooltips, buttons, the info box, the scroll bar and the load menu.
bool updateTooltip(View *view, int x, int y);
void clearTooltip(View *view);
// A click on the tooltip that carries a hint opens the help at it; true when it did.
bool onTooltipClick(View *view, int x, int y);
bool isOnLowerButtons(View *view, int x, int y);
bool isOnUpperButtons(View *view, int x, int y);
int onButtonClick(View *view, int x, int y, int right);
int onButtonRightClick(View *view, int x, int y, int right);
bool isOnScrollBar(View *view, int x, int y);
int scrollBarZone(View *view, int x, int y);
int scrollBarLeft(const View *view);
bool isLoadMenuOpen(const View *view);
bool loadMenuHitTest(View *view, int x, int y);

// The icon pop-up and the fly-over.
void openIconPopup(View *view, int x, int anchorY, int y, int leftButton, int flags);
int iconPopupHitTest(View *view, int x, int y);
void iconPopupExecute(View *view, int code);
void iconPopupMouseMove(View *view, int x, int y);
// The pop-up was opened by the press that is being released.
bool iconPopupJustOpened(const View *view);
void clearIconPopupJustOpened(View *view);
bool iconPopupAllowsSelecting(const View *view);
int mouseSurfOnMouse(View *view, int x, int y, int previousX, int previousY);
void mouseSurfReset(View *view);
bool mouseSurfMoving(const View *view);
