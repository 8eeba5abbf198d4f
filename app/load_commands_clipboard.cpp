// The clipboard loads of the load menu and the load-clipboard button: the clipboard's text
// becomes one more file of the view's set, or the files and URLs it lists are loaded.
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/clipboard_holder.h"
#include "store/load_callbacks.h"
#include "app/load_commands.h"
#include "store/load_stats.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/snapfile_writer.h"
#include "core/tables.h"
#include "view/view.h"

// The name the clipboard's text goes by in the view.
static const char kClipboardName[] = "clipboard";

// The system clipboard's text (the program's own copy may be older), or null after a
// status message.
static char *clipboardText(View *view) {
  int status = 0;
  char *text = gClipboardHolder.getText(&status, true, nullptr, false);
  if (text && !text[strspn(text, " \t\r\n")]) {
    free(text);
    text = nullptr;
  }
  if (!text) view->showMessage("the clipboard holds no text to load.", true, false);
  return text;
}

// The text as the stream of one file: its header line, its name line, its lines (those
// that would read as a file start quoted, as for a file) and the closing empty line. The
// load statistics count it as one file of its lines.
static int streamClipboardText(const char *text) {
  int rc = loadLineCallback(kSnapPrefix, 0, true) | loadLineCallback(kClipboardName, 0, true);
  uint32_t lines = 0;
  for (const char *line = text; *line && !rc; lines++) {
    const char *end = strchr(line, '\n');
    int length = end ? (int)(end - line) : (int)strlen(line);
    if (length && line[length - 1] == '\r') length--;
    std::string quoted;
    const char *piece = line;
    if (needsSnapQuote(line)) {
      quoted = "'" + std::string(line, (size_t)length);
      piece = quoted.c_str();
      length++;
    }
    rc |= loadLineCallback(length ? piece : "", length, true);
    line = end ? end + 1 : line + strlen(line);
  }
  gLoadStats.files.store(1);
  gLoadStats.lines.store(lines);
  return rc | loadLineCallback("", 0, true);
}

int View::loadClipboard(int mode, int) {
  char *text = clipboardText(this);
  if (!text) return 1;
  bool append = appendsToTexts(this, mode);
  int blocksBefore = 0;
  if (!beginViewLoad(this, append, &blocksBefore)) {
    free(text);
    return 1;
  }
  int rc = streamClipboardText(text);
  free(text);
  // The clipboard's text has no file behind it: a reload passes it by.
  for (int i = blocksBefore; i < textSet->blockCount; i++) textSet->blockAt(i)->clipboard = 1;
  endViewLoad(this, append, blocksBefore, kClipboardName);
  if (rc) return 1;
  showMessage(append ? "clipboard text appended." : "clipboard text loaded.", true, false);
  return 0;
}

// A line of the list that names something to load: an absolute path (with a drive, a share
// or a leading slash) or an http, https or ftp URL, blanks and enclosing quotes taken off.
static bool listedName(const char *line, int length, char *out, int size) {
  while (length && (*line == ' ' || *line == '\t')) line++, length--;
  while (length && strchr(" \t\r", line[length - 1])) length--;
  if (length >= 2 && line[0] == '"' && line[length - 1] == '"') line++, length -= 2;
  if (length <= 0 || length >= size) return false;
  memcpy(out, line, length);
  out[length] = 0;
  bool drive = length >= 3 && out[1] == ':' && (out[2] == '\\' || out[2] == '/');
  bool share = !strncmp(out, "\\\\", 2);
  bool url = !strncmp(out, "http://", 7) || !strncmp(out, "https://", 8) || !strncmp(out, "ftp://", 6);
  return drive || share || out[0] == '/' || url;
}

int View::loadFromClipList(bool append) {
  char *text = clipboardText(this);
  if (!text) return 1;
  StringTable names;
  int refused = 0;
  char name[kLoadPathUsed];
  for (const char *line = text; *line;) {
    const char *end = strchr(line, '\n');
    int length = end ? (int)(end - line) : (int)strlen(line);
    const char *first = line + strspn(line, " \t\r");
    if (*first && *first != '\n') {
      if (listedName(line, length, name, sizeof name))
        names.insert(name, names.size());
      else
        refused++;
    }
    line = end ? end + 1 : line + length;
  }
  free(text);
  if (refused || !names.size()) {
    showMessage(names.size() ? "the clipboard list holds lines that are no absolute file names or URLs."
                             : "the clipboard lists no absolute file names or URLs.",
                true, false);
    return 1;
  }
  return loadTexts(nullptr, append ? 1 : 0, &names) ? 1 : 0;
}
