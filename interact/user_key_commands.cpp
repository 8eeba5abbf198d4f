// User key commands. A stored block is its event word, its binding (modifiers in alphabetical
// order, as the configuration parser demands, then the key) and its command lines. A line that
// fails stops the block and says why in the status line.
#include "interact/user_key_commands.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings/clipboard_holder.h"
#include "settings/config_file.h"
#include "log/message_log.h"
#include "core/printers.h"
#include "core/strings.h"
#include "interact/message_handler.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

const int kValueSize = 1024;
const char kBlanks[] = " \t";

char gErrorText[200];

bool isLineEnd(char c) { return !c || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char *failure(const char *format, const char *detail) {
  snprintf(gErrorText, sizeof gErrorText, format, detail);
  return gErrorText;
}

// The command lines of the block bound to the binding, or null.
const char *boundLines(const char *binding) {
  StringTable *commands = gConfigFile.userCommands;
  if (!commands) return nullptr;
  size_t length = strlen(binding);
  for (int i = 0; i < commands->size(); i++) {
    const char *text = commands->get(i, __LINE__);
    const char *blank = text ? strchr(text, ' ') : nullptr;
    if (!blank) continue;
    const char *key = skipChars(blank, kBlanks);
    if (strncmp(key, binding, length) || !isLineEnd(key[length])) continue;
    const char *lineEnd = strchr(key, '\n');
    return lineEnd ? lineEnd + 1 : key + strlen(key);
  }
  return nullptr;
}

// The display line under the mouse, when it lies in a loaded file; else -1. The position
// record of the view ($line, $absfile) is brought up to date on the way.
int fileLineAtMouse(View *view) {
  if (!view->wordAtMouse(0)) return -1;
  view->fileAtMouse(view->mouseX, view->mouseY, nullptr);
  int line = view->state.topLine + (view->mouseY - view->textTop) / view->cellHeight;
  return view->mouseLine == line ? line : -1;
}

// The first line of the clipboard's text.
bool clipboardLine(char *out, int size) {
  HWND owner = gClipboardHolder.owner ? gClipboardHolder.owner() : nullptr;
  bool changedElsewhere = !owner || GetClipboardOwner() != owner;
  char *text = gClipboardHolder.getText(nullptr, changedElsewhere, nullptr, false);
  if (!text) return false;
  strcopy(out, text, size);
  out[strcspn(out, "\r\n")] = 0;
  free(text);
  return true;
}

// A file's full name; addresses and archive entries keep theirs as loaded.
void fullName(const char *name, char *out, int size) {
  DWORD length = strstr(name, "://") ? 0 : GetFullPathNameA(name, size, out, nullptr);
  if (!length || length >= (DWORD)size) strcopy(out, name, size);
}

// The value of the variable named at p (behind its '$') into value, and its name's length;
// null with *error set when the variable has no value now or p names none.
const char *variableValue(View *view, const char *p, int *length, char *value, int size, const char **error) {
  static const char *const kNames[] = {"clipline", "absfile", "line", "word"};
  const char *name = nullptr;
  for (const char *candidate : kNames)
    if (!strncmp(p, candidate, strlen(candidate)) && !isalnum((unsigned char)p[strlen(candidate)])) name = candidate;
  if (!name) {
    int n = 0;
    while (isalnum((unsigned char)p[n]) && n < 20) n++;
    char unknown[24];
    strcopy(unknown, p, n + 1);
    *error = failure("unknown variable $%s", unknown);
    return nullptr;
  }
  *length = (int)strlen(name);
  if (!strcmp(name, "clipline")) {
    if (!clipboardLine(value, size)) *error = "the clipboard holds no text";
  } else if (!strcmp(name, "word")) {
    if (view->selectAtMouse(false, false) == 0)
      strcopy(value, view->wordSelection.text, size);
    else
      *error = "no word under the mouse";
    view->clearWordSelection();
  } else if (fileLineAtMouse(view) < 0) {
    *error = "no file line under the mouse";
  } else if (!strcmp(name, "line")) {
    snprintf(value, size, "%ld", (long)view->mouseLineInFile - 1);
  } else {
    fullName(view->currentFileName, value, size);
  }
  return *error ? nullptr : value;
}

// The text with its variables replaced by their values. 0, or 5 with *error set.
int expandVariables(View *view, const char *text, char *out, int size, const char **error) {
  int used = 0;
  for (const char *p = text; *p;) {
    char value[kValueSize];
    int nameLength = 0;
    const char *piece = p;
    int length = 1;
    if (*p == '$' && isalpha((unsigned char)p[1])) {
      piece = variableValue(view, p + 1, &nameLength, value, sizeof value, error);
      if (!piece) return 5;
      length = (int)strlen(piece);
    }
    if (used + length >= size) {
      *error = "the command is too long";
      return 5;
    }
    memcpy(out + used, piece, length);
    used += length;
    p += nameLength ? nameLength + 1 : 1;
  }
  out[used] = 0;
  return 0;
}

// The next word of a run line; double quotes group blanks into it and are dropped.
const char *nextWord(const char *p, char *word, int size) {
  int used = 0;
  bool quoted = false;
  for (; *p && (quoted || (*p != ' ' && *p != '\t')); p++) {
    if (*p == '"')
      quoted = !quoted;
    else if (used < size - 1)
      word[used++] = *p;
  }
  word[used] = 0;
  return p;
}

// The system's reason for a failure, as a status line ends it: without its full stop.
const char *failureReason(DWORD code) {
  static char text[200];
  systemErrorText(code, text, sizeof text);
  size_t length = strlen(text);
  while (length && text[length - 1] == '.') text[--length] = 0;
  if (!length) snprintf(text, sizeof text, "system error %lu", (unsigned long)code);
  return text;
}

// Starts the program itself, without a command processor, and does not wait for it.
int runProgram(View *view, const char *text, const char **error) {
  char line[kUserCommandLineSize];
  if (buildRunCommandLine(view, text, line, sizeof line, error)) return 5;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    char program[kValueSize];
    nextWord(skipChars(text, kBlanks), program, sizeof program);
    snprintf(gErrorText, sizeof gErrorText, "cannot start %.60s: %s", program, failureReason(GetLastError()));
    *error = gErrorText;
    return 5;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  logMessage("[note] started: %.200s", line);
  return 0;
}

int copyLineAtMouse(View *view, const char **error) {
  int line = fileLineAtMouse(view);
  if (line < 0) {
    *error = "no file line under the mouse";
    return 5;
  }
  int lines = 0;
  int64_t bytes = 0;
  if (view->copyLines(line, line + 1, &lines, &bytes)) {
    *error = "cannot copy the line";
    return 5;
  }
  view->showMessageF("clip: line %ld copied.", (long)view->mouseLineInFile - 1);
  return 0;
}

int switchToView(View **target, const char *number, const char **error) {
  int index = atoi(number);
  if (index < 1 || index > gViewCount || !gViewTable[index]) {
    *error = failure("there is no view %.10s", number);
    return 5;
  }
  *target = gViewTable[index];
  (*target)->activate(true);
  return 0;
}

// The view under the mouse, which keeps the mouse's place from its own mouse moves; the given
// view when the mouse is over none.
View *viewUnderMouse(View *fallback) {
  POINT point;
  if (!GetCursorPos(&point)) return fallback;
  HWND window = WindowFromPoint(point);
  for (int i = 1; i <= gViewCount; i++)
    if (gViewTable[i] && gViewTable[i]->hwnd && gViewTable[i]->hwnd == window) return gViewTable[i];
  return fallback;
}

// One command line on the target view (which "view" changes); its variables and "clip" read
// the view under the mouse. 0, or 5 with *error set.
int runCommandLine(View **target, View *pointed, const char *line, const char **error) {
  char command[16];
  int length = (int)strcspn(line, kBlanks);
  strcopy(command, line, length < (int)sizeof command ? length + 1 : (int)sizeof command);
  const char *rest = skipChars(line + length, kBlanks);
  View *view = *target;
  if (!strcmp(command, "run")) return runProgram(pointed, rest, error);
  char argument[kUserCommandLineSize];
  if (expandVariables(pointed, rest, argument, sizeof argument, error)) return 5;
  if (!strcmp(command, "find")) {
    if (view->setFindMask(argument, false)) *error = "this view has no text to search";
  } else if (!strcmp(command, "path")) {
    if (view->setPathMask(argument, false)) *error = "this view has no files to select";
  } else if (!strcmp(command, "view")) {
    return switchToView(target, argument, error);
  } else if (!strcmp(command, "load")) {
    if (!argument[0])
      *error = "load needs a folder, archive or file";
    else
      view->openZipFile(0, argument);
  } else if (!strcmp(command, "reload")) {
    view->executeCommand(2017, 0, 0);
  } else if (!strcmp(command, "clip")) {
    return copyLineAtMouse(pointed, error);
  } else {
    *error = failure("unknown command \"%.30s\"", command);
  }
  return *error ? 5 : 0;
}

}  // namespace

bool appendArgument(char *line, int size, const char *argument) {
  int used = (int)strlen(line);
  char *out = line + used, *limit = line + size - 1;
  bool fits = true;
  auto put = [&](char c, int count) {
    for (int i = 0; i < count && fits; i++) {
      if (out >= limit) fits = false;
      if (fits) *out++ = c;
    }
  };
  if (used) put(' ', 1);
  if (*argument && !strpbrk(argument, " \t\n\v\"")) {
    for (const char *p = argument; *p; p++) put(*p, 1);
  } else {
    // Backslashes count only in front of a quote: there they are doubled, and the quote of
    // the text gets one more.
    put('"', 1);
    for (const char *p = argument;; p++) {
      int backslashes = 0;
      while (*p == '\\') backslashes++, p++;
      if (!*p) {
        put('\\', 2 * backslashes);
        break;
      }
      put('\\', *p == '"' ? 2 * backslashes + 1 : backslashes);
      put(*p, 1);
    }
    put('"', 1);
  }
  *(fits ? out : line + used) = 0;
  return fits;
}

int buildRunCommandLine(View *view, const char *text, char *out, int size, const char **error) {
  out[0] = 0;
  for (const char *p = skipChars(text, kBlanks); *p; p = skipChars(p, kBlanks)) {
    char word[kUserCommandLineSize], argument[kUserCommandLineSize];
    p = nextWord(p, word, sizeof word);
    if (expandVariables(view, word, argument, sizeof argument, error)) return 5;
    if (!appendArgument(out, size, argument)) {
      *error = "the command line is too long";
      return 5;
    }
  }
  if (out[0]) return 0;
  *error = "run needs a program";
  return 5;
}

bool runBoundUserCommand(View *view, const char *keyName) {
  if (!gConfigFile.userKeysActive) return false;
  char binding[40];
  snprintf(binding, sizeof binding, "%s%s%s%s", gAltDown ? "alt+" : "", gCtrlDown ? "ctrl+" : "",
           gShiftDown ? "shift+" : "", keyName);
  const char *lines = boundLines(binding);
  if (!lines) return false;
  if (gVerbose.trace) logMessage("[blue] user key %s", binding);
  View *pointed = viewUnderMouse(view), *target = pointed;
  while (*lines) {
    int length = (int)strcspn(lines, "\n");
    char line[kUserCommandLineSize];
    strcopy(line, lines, length < kUserCommandLineSize ? length + 1 : kUserCommandLineSize);
    lines += lines[length] ? length + 1 : length;
    const char *command = skipChars(line, kBlanks);
    if (!*command || !strncmp(command, "//", 2)) continue;
    const char *error = nullptr;
    if (runCommandLine(&target, pointed, command, &error)) {
      target->showMessageF("user key %s: %s.", binding, error);
      return true;
    }
  }
  return true;
}
