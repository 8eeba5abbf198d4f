// The end-to-end tests' hands inside Wine: it finds the running program's frame window, sends
// it window messages, answers its message boxes and reads its message log out of the process
// the way a debugger would (at the address the symbol table gives), so that the program under
// test is the real one, unchanged.
//
//   tarn_probe window               the frame's handle and process id
//   tarn_probe ping                 a window message to the frame; exit 0 when it was answered
//   tarn_probe close                asks the frame to close (WM_CLOSE)
//   tarn_probe box TITLE            exit 0 while a message box TITLE is shown
//   tarn_probe answer TITLE ID      presses button ID (6 yes, 7 no, 1 ok) of the box TITLE
//   tarn_probe log RVA              the message log at RVA, oldest line first
//   tarn_probe byte RVA             the byte at RVA
//   tarn_probe int RVA              the 32-bit number at RVA
//   tarn_probe launch RVA EXE ARG.. starts the program and prints the milliseconds from its
//                                   creation until the byte at RVA is set; then closes it
//   tarn_probe menubar              the screen point of the first item of the frame's menu bar
//   tarn_probe control TITLE ID     the screen point of control ID of the dialog TITLE
//   tarn_probe setclip TEXT         puts the text on the clipboard, each | a line end
//   tarn_probe getclip              prints the clipboard's text
//   tarn_probe button RVA NAME      the screen point of the first view's control NAME (open, clip,
//                                   setup, copy, reload, local, log) as its last paint drew it (RVA:
//                                   the view table); exit 1 while it is not drawn
//   tarn_probe entry RVA MENU N     the same for entry N of the view's load (MENU "load") or
//                                   clip-URL menu ("clip")
//   tarn_probe cell RVA ROW COLUMN  the screen point of a text cell of the first view
//   tarn_probe vbutton RVA N NAME   as button, for view N (1 the first); NAME also ukeys, newview,
//                                   1click
//   tarn_probe vcell RVA N ROW COL  as cell, for view N
//   tarn_probe viewint RVA N FIELD  a number of view N: hits, current, top, files, filter, x,
//                                   width, cellw, textleft, booklist, booktop, bookrow, barleft,
//                                   rows
//   tarn_probe rows RVA N           the composed screen rows of view N, one a line
//   tarn_probe client RVA N X Y     the screen point of the point (X, Y) of view N's client area
//   tarn_probe ctext TITLE ID       the check state (0, 1) and the text of control ID of the
//                                   dialog TITLE
//   tarn_probe blink                shows a window of its own for a moment, so that the
//                                   program loses its activation and gets it back on a click
//   tarn_probe endsession           ends the Windows session for the program as the system
//                                   does: WM_QUERYENDSESSION, WM_ENDSESSION, then the process
//                                   is ended
//   tarn_probe rect                 the frame's screen rectangle: left top right bottom
//
// With TARN_PROBE_ID set, the program is the one started with "-id" and that name (several
// may run at once); else the first frame found.
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "log/message_log.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

HWND frameWindow() {
  const char *id = getenv("TARN_PROBE_ID");
  if (!id || !*id) return FindWindowA("TarnwellMasterFrame", nullptr);
  std::string viewClass = std::string("Tarnwell_") + id;
  for (HWND frame = nullptr; (frame = FindWindowExA(nullptr, frame, "TarnwellMasterFrame", nullptr));)
    if (FindWindowExA(frame, nullptr, viewClass.c_str(), nullptr)) return frame;
  return nullptr;
}

// The program's process, opened for reading, with the address its image was loaded at.
struct Target {
  HANDLE process = nullptr;
  uintptr_t base = 0;

  bool open(DWORD pid) {
    process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return false;
    HMODULE module;
    DWORD needed = 0;
    if (!EnumProcessModules(process, &module, sizeof module, &needed) || !needed) return false;
    base = reinterpret_cast<uintptr_t>(module);
    return true;
  }
  bool openFrameOwner() {
    DWORD pid = 0;
    HWND frame = frameWindow();
    if (frame) GetWindowThreadProcessId(frame, &pid);
    return pid && open(pid);
  }
  bool read(uintptr_t rva, void *out, size_t size) const {
    SIZE_T got = 0;
    return ReadProcessMemory(process, reinterpret_cast<void *>(base + rva), out, size, &got) && got == size;
  }
  ~Target() {
    if (process) CloseHandle(process);
  }
};

uintptr_t parseRva(const char *text) { return static_cast<uintptr_t>(strtoull(text, nullptr, 0)); }

int printLog(uintptr_t rva) {
  Target target;
  std::vector<char> lines(sizeof(MessageLog::lines));
  if (!target.openFrameOwner() || !target.read(rva, lines.data(), lines.size())) return 2;
  for (int i = kMessageLogLines - 1; i >= 0; i--) {
    const char *line = lines.data() + i * kMessageSlotSize;
    if (line[0]) printf("%.*s\n", kMessageSlotSize, line);
  }
  return 0;
}

// A byte or a 32-bit number, printed in decimal.
int printNumber(uintptr_t rva, size_t size) {
  Target target;
  int32_t value = 0;
  if (!target.openFrameOwner() || !target.read(rva, &value, size)) return 2;
  printf("%ld\n", static_cast<long>(size == 1 ? static_cast<uint8_t>(value) : value));
  return 0;
}

int ping() {
  HWND frame = frameWindow();
  DWORD_PTR result = 0;
  if (!frame) return 2;
  // A generous bound: the waiting loop answers within half a second; a frozen GUI never does.
  if (!SendMessageTimeoutA(frame, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 60000, &result)) return 1;
  printf("answered\n");
  return 0;
}

int answer(const char *title, int id) {
  HWND box = FindWindowA("#32770", title);
  if (!box) return 2;
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  return 0;
}

int64_t fileTimeMs(const FILETIME &time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10000);
}

int launch(uintptr_t rva, int count, char **words) {
  std::string commandLine;
  for (int i = 0; i < count; i++) commandLine += std::string(i ? " \"" : "\"") + words[i] + "\"";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return 2;
  Target target;
  bool opened = false;
  uint8_t value = 0;
  while (!value && WaitForSingleObject(info.hProcess, 5) == WAIT_TIMEOUT) {
    if (!opened) opened = target.open(info.dwProcessId);
    if (opened && !target.read(rva, &value, 1)) value = 0;
  }
  FILETIME now, created, exited, kernel, user;
  GetSystemTimeAsFileTime(&now);
  GetProcessTimes(info.hProcess, &created, &exited, &kernel, &user);
  if (value) printf("%lld\n", static_cast<long long>(fileTimeMs(now) - fileTimeMs(created)));
  if (HWND frame = frameWindow()) PostMessageA(frame, WM_CLOSE, 0, 0);
  WaitForSingleObject(info.hProcess, INFINITE);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return value ? 0 : 1;
}

// Where a field of the program's first view lies within the view record: offsets are taken
// from a record that is never constructed, only addressed.
alignas(View) char gViewLayout[sizeof(View)];
View *layoutView() { return reinterpret_cast<View *>(gViewLayout); }
size_t offsetIn(const void *field) { return static_cast<const char *>(field) - gViewLayout; }

const ButtonRect *controlRect(int id) {
  View *view = layoutView();
  switch (id) {
    case kButtonIntro: return &view->introRect;
    case kButtonInfoClose: return &view->infoCloseRect;
    case kButtonEventLog: return &view->logButtonRect;
    case kButtonStopLoading: return &view->stopButtonRect;
    default: return id < kViewButtons ? &view->buttons[id] : &view->extraButtons[id - kViewButtons];
  }
}

// The controls the tests press, by the names of their pictures.
int controlId(const char *name) {
  static const struct {
    const char *name;
    int id;
  } kControls[] = {{"open", kButtonOpen},         {"clip", kButtonLoadClip}, {"setup", kButtonOptions},
                   {"copy", kButtonCopyBookSet}, {"reload", kButtonReload}, {"local", kButtonLocal},
                   {"log", kButtonEventLog},     {"ukeys", kButtonUserKeys}, {"newview", kButtonNewView},
                   {"1click", kButtonSearchSettings}};
  for (const auto &control : kControls)
    if (!strcmp(control.name, name)) return control.id;
  return -1;
}

// A view of the program (1 the first), read field by field.
struct FirstView {
  Target target;
  uintptr_t view = 0;

  bool open(uintptr_t tableRva, int index = 1) {
    return index >= 1 && index <= kMaxViews && target.openFrameOwner() &&
           target.read(tableRva + index * sizeof(View *), &view, sizeof view) && view;
  }
  bool read(const void *field, void *out, size_t size) {
    SIZE_T got = 0;
    return ReadProcessMemory(target.process, reinterpret_cast<void *>(view + offsetIn(field)), out, size, &got) &&
           got == size;
  }
  // A point of the view's client area on the screen.
  int print(POINT point) {
    HWND window = nullptr;
    if (!read(&layoutView()->hwnd, &window, sizeof window)) return 2;
    ClientToScreen(window, &point);
    printf("%ld %ld\n", point.x, point.y);
    return 0;
  }
};

// The rectangle at the field's offset in view N, as a screen point of its centre.
int printViewRect(uintptr_t tableRva, const ButtonRect *field, int index = 1) {
  FirstView first;
  ButtonRect rect;
  if (!first.open(tableRva, index) || !first.read(field, &rect, sizeof rect)) return 2;
  if (rect.left < 0 || rect.right <= rect.left) return 1;
  return first.print(POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

// The middle of a text cell of view N (screen row and column from 0).
int printCell(uintptr_t tableRva, int row, int column, int index = 1) {
  FirstView first;
  View *view = layoutView();
  int32_t cell[2], origin[2];
  if (!first.open(tableRva, index) || !first.read(&view->cellWidth, cell, sizeof cell) ||
      !first.read(&view->textLeft, origin, sizeof origin) || !cell[0] || !cell[1])
    return 2;
  return first.print(POINT{origin[0] + column * cell[0] + cell[0] / 2, origin[1] + row * cell[1] + cell[1] / 2});
}

int printEntry(uintptr_t tableRva, const char *menu, int entry) {
  View *view = layoutView();
  if (!strcmp(menu, "load") && entry >= 1 && entry <= kLoadMenuEntries)
    return printViewRect(tableRva, &view->loadMenu.entries[entry - 1].rect);
  if (!strcmp(menu, "clip") && entry >= 1 && entry <= kClipUrlMenuEntries)
    return printViewRect(tableRva, &view->clipUrlMenu.entries[entry - 1].rect);
  return 2;
}

// A 32-bit field of view N by its name.
int printViewInt(uintptr_t tableRva, int index, const char *name) {
  View *view = layoutView();
  static const struct {
    const char *name;
    const int32_t *field;
  } kFields[] = {{"hits", &view->state.hitCount},    {"current", &view->state.currentLine},
                 {"top", &view->state.topLine},      {"files", &view->state.pathFileCount},
                 {"filter", &view->filterMode},      {"x", &view->winX},
                 {"width", &view->winW},             {"cellw", &view->cellWidth},
                 {"textleft", &view->textLeft},      {"booklist", &view->bookColumnLeft},
                 {"barleft", &view->maskRowLimit},   {"rows", &view->rows},
                 {"booktop", &view->bookColumnTop},  {"bookrow", &view->bookRowHeight}};
  FirstView first;
  for (const auto &field : kFields) {
    if (strcmp(field.name, name)) continue;
    int32_t value = 0;
    if (!first.open(tableRva, index) || !first.read(field.field, &value, sizeof value)) return 2;
    printf("%ld\n", static_cast<long>(value));
    return 0;
  }
  return 2;
}

// The composed text rows of view N, as its last composition left them.
int printRows(uintptr_t tableRva, int index) {
  View *view = layoutView();
  FirstView first;
  int32_t rows = 0;
  if (!first.open(tableRva, index) || !first.read(&view->rows, &rows, sizeof rows)) return 2;
  std::vector<char> text(sizeof view->screen.textRows);
  if (!first.read(view->screen.textRows, text.data(), text.size())) return 2;
  for (int r = 0; r < rows && r < kScreenRows; r++) printf("%.*s\n", kScreenRowSize, &text[r * kScreenRowSize]);
  return 0;
}

int printCentre(const RECT &rect) {
  printf("%ld %ld\n", (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  return 0;
}

// The frame's menu belongs to the program's process, where no other process reaches it: its
// first item ("File") lies just above the frame's client area, at its left.
int menuBar() {
  HWND frame = frameWindow();
  POINT origin = {0, 0};
  if (!frame || !ClientToScreen(frame, &origin)) return 2;
  printf("%ld %ld\n", origin.x + 12, origin.y - GetSystemMetrics(SM_CYMENU) / 2);
  return 0;
}

int control(const char *title, int id) {
  HWND box = FindWindowA("#32770", title);
  HWND item = box ? GetDlgItem(box, id) : nullptr;
  RECT rect;
  return item && GetWindowRect(item, &rect) ? printCentre(rect) : 1;
}

int controlText(const char *title, int id) {
  HWND box = FindWindowA("#32770", title);
  HWND item = box ? GetDlgItem(box, id) : nullptr;
  if (!item) return 1;
  char text[500] = "";
  SendMessageA(item, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  printf("%ld %s\n", static_cast<long>(SendMessageA(item, BM_GETCHECK, 0, 0)), text);
  return 0;
}

// A '|' in the text (a command line keeps no line ends) becomes a line end.
int setClipboard(const char *given) {
  std::string text;
  for (const char *c = given; *c; c++) text += *c == '|' ? std::string("\r\n") : std::string(1, *c);
  size_t size = text.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block || !OpenClipboard(nullptr)) return 2;
  memcpy(GlobalLock(block), text.c_str(), size);
  GlobalUnlock(block);
  EmptyClipboard();
  bool set = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  return set ? 0 : 1;
}

int printClipboard() {
  if (!OpenClipboard(nullptr)) return 2;
  HANDLE data = GetClipboardData(CF_TEXT);
  const char *text = data ? static_cast<const char *>(GlobalLock(data)) : nullptr;
  if (text) fputs(text, stdout);
  if (data) GlobalUnlock(data);
  CloseClipboard();
  return text ? 0 : 1;
}

void pumpFor(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  MSG message;
  while (GetTickCount() < end) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(20);
  }
}

int blink() {
  HWND window = CreateWindowExA(0, "STATIC", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window) return 2;
  SetForegroundWindow(window);
  pumpFor(1500);
  DestroyWindow(window);
  pumpFor(300);
  return 0;
}

int endSession() {
  HWND frame = frameWindow();
  DWORD pid = 0, ending = 0;
  if (!frame || !GetWindowThreadProcessId(frame, &pid)) return 2;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (!process) return 2;
  DWORD_PTR allowed = 0, done = 0;
  SendMessageTimeoutA(frame, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 60000, &allowed);
  if (allowed) {
    SendMessageTimeoutA(frame, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 60000, &done);
    TerminateProcess(process, 0);
    ending = WaitForSingleObject(process, 60000);
  }
  CloseHandle(process);
  printf("%s\n", allowed ? "ended" : "refused");
  return allowed && ending == WAIT_OBJECT_0 ? 0 : 1;
}

int printRect() {
  RECT rect;
  HWND frame = frameWindow();
  if (!frame || !GetWindowRect(frame, &rect)) return 2;
  printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right, rect.bottom);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc >= 2 && !strcmp(argv[1], "window")) {
    HWND frame = frameWindow();
    DWORD pid = 0;
    if (!frame) return 1;
    GetWindowThreadProcessId(frame, &pid);
    printf("%llu %lu\n", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frame)), pid);
    return 0;
  }
  if (argc >= 2 && !strcmp(argv[1], "ping")) return ping();
  if (argc >= 2 && !strcmp(argv[1], "close")) return frameWindow() && PostMessageA(frameWindow(), WM_CLOSE, 0, 0) ? 0 : 1;
  if (argc >= 3 && !strcmp(argv[1], "box")) return FindWindowA("#32770", argv[2]) ? 0 : 1;
  if (argc >= 4 && !strcmp(argv[1], "answer")) return answer(argv[2], atoi(argv[3]));
  if (argc >= 3 && !strcmp(argv[1], "log")) return printLog(parseRva(argv[2]));
  if (argc >= 3 && !strcmp(argv[1], "byte")) return printNumber(parseRva(argv[2]), 1);
  if (argc >= 3 && !strcmp(argv[1], "int")) return printNumber(parseRva(argv[2]), 4);
  if (argc >= 4 && !strcmp(argv[1], "launch")) return launch(parseRva(argv[2]), argc - 3, argv + 3);
  if (argc >= 2 && !strcmp(argv[1], "menubar")) return menuBar();
  if (argc >= 4 && !strcmp(argv[1], "control")) return control(argv[2], atoi(argv[3]));
  if (argc >= 3 && !strcmp(argv[1], "setclip")) return setClipboard(argv[2]);
  if (argc >= 2 && !strcmp(argv[1], "getclip")) return printClipboard();
  if (argc >= 2 && !strcmp(argv[1], "blink")) return blink();
  if (argc >= 2 && !strcmp(argv[1], "endsession")) return endSession();
  if (argc >= 2 && !strcmp(argv[1], "rect")) return printRect();
  if (argc >= 4 && !strcmp(argv[1], "button")) {
    int id = controlId(argv[3]);
    return id < 0 ? 2 : printViewRect(parseRva(argv[2]), controlRect(id));
  }
  if (argc >= 5 && !strcmp(argv[1], "entry")) return printEntry(parseRva(argv[2]), argv[3], atoi(argv[4]));
  if (argc >= 5 && !strcmp(argv[1], "cell")) return printCell(parseRva(argv[2]), atoi(argv[3]), atoi(argv[4]));
  if (argc >= 5 && !strcmp(argv[1], "vbutton")) {
    int id = controlId(argv[4]);
    return id < 0 ? 2 : printViewRect(parseRva(argv[2]), controlRect(id), atoi(argv[3]));
  }
  if (argc >= 6 && !strcmp(argv[1], "vcell"))
    return printCell(parseRva(argv[2]), atoi(argv[4]), atoi(argv[5]), atoi(argv[3]));
  if (argc >= 5 && !strcmp(argv[1], "viewint")) return printViewInt(parseRva(argv[2]), atoi(argv[3]), argv[4]);
  if (argc >= 4 && !strcmp(argv[1], "rows")) return printRows(parseRva(argv[2]), atoi(argv[3]));
  if (argc >= 4 && !strcmp(argv[1], "ctext")) return controlText(argv[2], atoi(argv[3]));
  if (argc >= 6 && !strcmp(argv[1], "client")) {
    FirstView view;
    return view.open(parseRva(argv[2]), atoi(argv[3])) ? view.print(POINT{atoi(argv[4]), atoi(argv[5])}) : 2;
  }
  fprintf(stderr,
          "usage: tarn_probe window|ping|close|box TITLE|answer TITLE ID|log RVA|byte RVA|int RVA|launch RVA EXE "
          "ARG...|menubar|control TITLE ID|setclip TEXT|getclip|blink|button RVA ID|entry RVA MENU N|cell RVA ROW COLUMN|"
          "vbutton RVA N ID|vcell RVA N ROW COLUMN|viewint RVA N FIELD|rows RVA N|client RVA N X Y|ctext TITLE ID\n");
  return 2;
}
