#pragma once
// Shared by the bookmark tests: a text store of named files fed as a snapfile stream in either
// header form, a view without a window that shows it, a clean bookmark world and a recorded
// message box that answers as told.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "log/message_log.h"
#include "store/text_set.h"
#include "core/numbers.h"
#include "core/strings.h"
#include "interact/bookmark_messages.h"
#include "view/view.h"
#include "view/window_classes.h"

struct BookmarkFile {
  std::string name;
  std::vector<std::string> lines;
};

struct BoxRecord {
  int count = 0;
  std::string text, caption;
  int answer = IDYES;
};

inline BoxRecord gBookmarkBoxes;

inline int recordBookmarkBox(HWND, const char *text, const char *caption, UINT) {
  gBookmarkBoxes.count++;
  gBookmarkBoxes.text = text;
  gBookmarkBoxes.caption = caption;
  return gBookmarkBoxes.answer;
}

inline void resetBookmarkWorld() {
  gConfigTable.init();
  gConfigTable.apply();
  clearMessageLog();
  gMessageBoxHook = recordBookmarkBox;
  gBookmarkBoxes = BoxRecord();
  clearBookmarkList();
  clearBookmarkMessages();
  gBookmarkIndex = -1;
  gBookmarkSet = -1;
  gBookmarksChanged = 0;
  gConfigFile.farBookmarkSearch = 2;
  gConfigFile.bookmarkSearchLineLimit = 100000;
  gVerbose.trace = 0;
}

// Files behind a collection header: with names on their own line after each ":file:" line,
// or (onPrefixLine) on the ":file:" line itself.
inline void fillBookmarkStore(TextSet &set, const std::vector<BookmarkFile> &files, bool onPrefixLine = false) {
  set.clear();
  set.addLine(onPrefixLine ? ":snapfile pxk,1.0,prefix=:file:" : ":snapfile pxk,1.0.7,lprefix=:file:,memory", true);
  set.addLine("", true);
  for (const BookmarkFile &file : files) {
    if (onPrefixLine) {
      set.addLine((":file:" + file.name + " mtime=1 size=1").c_str(), true);
    } else {
      set.addLine(":file: mtime=1 size=1", true);
      set.addLine(file.name.c_str(), true);
    }
    for (const std::string &line : file.lines) set.addLine(line.c_str(), true);
    set.addLine("", true);
  }
  set.finish();
}

inline View *newBookmarkView(TextSet &set) {
  View *view = new View();
  view->attachTextSet(&set);
  view->setPrefixFlags(set.prefixInUse, set.nameOnPrefixLine);
  return view;
}

// The global line of a block's content line (counted from 0).
inline int contentLine(TextSet &set, int block, int index) {
  return set.blockAt(block)->firstLine + (set.nameOnPrefixLine ? 1 : 2) + index;
}

inline bool bookmarkLogHas(const char *text) {
  for (int i = 0; i < kMessageLogLines; i++)
    if (strstr(gMessageLog.lines[i], text)) return true;
  return false;
}

inline std::string bookmarkMessage(int index) {
  if (!gBookmarkMessages || index >= gBookmarkMessages->size()) return "";
  return gBookmarkMessages->get(index, 0);
}

const std::string kHeader = ":tarnwell-bookmarks,1.0\r\n";

// A view over a store of files, and bookmark entries made by hand or imported.
class BookmarkTest : public ::testing::Test {
 protected:
  TextSet set;
  View *view = nullptr;

  void TearDown() override {
    delete view;
    clearBookmarkList();
  }
  void load(const std::vector<BookmarkFile> &files, bool onPrefixLine = false) {
    delete view;
    fillBookmarkStore(set, files, onPrefixLine);
    view = newBookmarkView(set);
  }
  ViewState &entry(int i) { return gBookmarkList.slots[i]; }
  // A new entry in the slot: nothing of an earlier one stays.
  ViewState &addSpot(int i, const char *text, int line) {
    memset(static_cast<void *>(&entry(i)), 0, sizeof(ViewState));
    entry(i).valid = 1;
    strcopy(entry(i).spotText, text, kBookmarkTextSize);
    entry(i).currentLine = line;
    entry(i).tabSize = 3;
    return entry(i);
  }
  // The lines behind the list header, imported.
  int import(const std::string &lines) { return view->importBookmarkList((kHeader + lines).c_str()); }
  // The texts of the list's entries, each followed by "|".
  std::string listTexts() {
    std::string texts;
    for (int i = 0; i < kBookmarksUsed && entry(i).valid; i++) texts += std::string(entry(i).spotText) + "|";
    return texts;
  }
};
