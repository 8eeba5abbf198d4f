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
#include <windows.h>

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/message_log.h"

namespace {

HWND frameWindow() { return FindWindowA("TarnwellMasterFrame", nullptr); }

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
  fprintf(stderr, "usage: tarn_probe window|ping|close|box TITLE|answer TITLE ID|log RVA|byte RVA|int RVA|launch RVA EXE ARG...\n");
  return 2;
}
