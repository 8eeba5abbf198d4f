// The help block: the unpacked help text as a text block at the end of a view's texts, with
// a generated table of contents and its anchors registered, shown at its start or at an
// anchor.
#include <cstdio>
#include <cstring>

#include "settings/config_file.h"
#include "app/help_text.h"
#include "app/loader_threads.h"
#include "log/message_log.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "interact/message_handler.h"
#include "view/builtin_pictures.h"
#include "store/busy_mode.h"
#include "view/platform_lines.h"
#include "view/view.h"
#include "view/view_operations.h"

namespace {

const char kHelpName[] = "// help";
const char kIndexLine[] = "{index}";
const char *const kTitleLines[] = {"Tarnwell - browse and search the text of many files at once",
                                   "Release 1.0.0 of Dec 17 2026", "by Brightfold, https://tarnwell.example.org/"};

// One help line at a time, as this platform shows it: lines of the other platform are passed
// over and the platform prefix is removed. take (line, length) answers false to stop. A line
// too long for the block's line buffer ends the walk.
template <typename F>
void forEachHelpLine(const char *text, bool linuxMode, F take) {
  char line[kHelpLineMax + 1];
  for (const char *p = text; *p;) {
    const char *start = skipUserCommandLines(p, linuxMode);
    if (!*start) return;
    size_t length = strcspn(start, "\r\n");
    if (length > (size_t)kHelpLineMax) {
      logError(0, "help overflow");
      return;
    }
    memcpy(line, start, length);
    line[length] = 0;
    if (!take(line, (int)length)) return;
    const char *end = strchr(start + length, '\n');
    if (!end) return;
    p = end + 1;
  }
}

// The contents: a link per chapter that has a back link behind its title, and a link per
// "[" heading, in text order; a blank entry stands before every chapter but the first entry.
int collectContents(const char *text, bool linuxMode, StringTable *contents) {
  int status = 0;
  forEachHelpLine(text, linuxMode, [&](const char *line, int) {
    char entry[kHelpLineMax + 40];
    if (startsWith(line, "Chapter ")) {
      const char *blanks = strstr(line, "   ");
      if (!blanks) return true;
      int titleEnd = (int)(blanks - line);
      if (contents->size() > 0 && (status = contents->insert(" ", -1))) return false;
      snprintf(entry, sizeof entry, "   <<%.*s/%.*s>>", titleEnd - 8, line + 8, titleEnd, line);
    } else if (line[0] == '[') {
      const char *close = strchr(line, ']');
      if (!close) return true;
      snprintf(entry, sizeof entry, "      <<%.*s/%s>>", (int)(close - line - 1), line + 1, line);
    } else {
      return true;
    }
    status = contents->insert(entry, -1);
    return status == 0;
  });
  return status;
}

// Registers the anchor "@(name)" of a line as its line within the block and blanks it out.
void takeAnchor(char *line, int lineInBlock) {
  char *anchor = strstr(line, "@(");
  if (!anchor) return;
  char *close = strchr(anchor + 2, ')');
  if (!close) {
    logError(0, "helplink error %d", lineInBlock);
    return;
  }
  helpLinkAdd(anchor + 2, (int)(close - anchor - 2), lineInBlock);
  memset(anchor, ' ', close - anchor + 1);
}

int appendHeader(TextBlock *block, const TextSet *set) {
  const char *prefix = set->prefix[0] ? set->prefix : ":file:";
  if (!set->nameOnPrefixLine) return block->append(prefix, true) || block->append(kHelpName, true) ? 9 : 0;
  char line[kTextPrefixSize + sizeof kHelpName + 1];
  snprintf(line, sizeof line, "%s %s", prefix, kHelpName);
  return block->append(line, true);
}

// The title lines, one blank line, then the text with the contents in place of "{index}".
void appendHelpText(TextBlock *block, const char *text, bool linuxMode, const StringTable &contents) {
  for (const char *title : kTitleLines)
    if (block->append(title, true)) return;
  if (block->append(" ", true)) return;
  forEachHelpLine(text, linuxMode, [&](char *line, int) {
    if (strcmp(line, kIndexLine) == 0) {
      for (int i = 0; i < contents.size(); i++)
        if (block->append(contents.get(i, 2108), true)) break;
      return true;
    }
    takeAnchor(line, block->lineCount);
    return block->append(line, true) == 0;
  });
}

// A new help block at the end of the set, or null (logged).
TextBlock *addHelpBlock(TextSet *set) {
  TextBlock *block = set->addBlock(nullptr);
  if (!block) {
    logError(0, "failed to open help (2)");
    return nullptr;
  }
  if (block->openForAdding()) {
    logError(0, "failed to open help (3)");
    return nullptr;
  }
  block->setName(kHelpName);
  return block;
}

TextBlock *findHelpBlock(TextSet *set) {
  for (int i = 0; i < set->blockCount; i++)
    if (set->blocks[i]->internalHelp) return set->blocks[i];
  return nullptr;
}

// Builds the help block in the view's set; null when that failed (logged).
TextBlock *buildHelpBlock(View *view) {
  const char *text = helpText();
  if (!text) return nullptr;
  setBusy(2, view, 0);
  if (waitWhileBusy(view, "help creation")) {
    logError(0, "failed to open help");
    clearBusy();
    return nullptr;
  }
  suspendFilterModes(true);
  killAllViewTimers(view);
  createSpareBitmap();
  decodeBuiltinPicture();
  bool linuxMode = gConfigFile.linuxMode != 0;
  TextSet *set = view->textSet;
  view->beforeReload();
  TextBlock *block = addHelpBlock(set);
  if (block) {
    StringTable contents;
    if (appendHeader(block, set) == 0 && collectContents(text, linuxMode, &contents) == 0)
      appendHelpText(block, text, linuxMode, contents);
    block->close();
    block->internalHelp = 1;
  }
  // The set grew by a block: line numbers, positions and the path selections are renewed.
  view->afterReload(true);
  clearBusy();
  resumeFilterModes(true);
  forEachView([](View *each) { each->recomposeAndRepaint(2108); });
  return block;
}

}  // namespace

void View::showHelp(const char *link) {
  if (gBusyKind.load(std::memory_order_relaxed) || !textSet) return;
  if (filterMode) leaveFilterMode(false);
  TextBlock *help = findHelpBlock(textSet);
  if (!help && !(help = buildHelpBlock(this))) return;
  int line = link ? helpLinkLine(link) : -1;
  int top = help->firstLine;
  if (line >= 0) {
    if (line < help->lineCount) top += line;
    if (top >= 3) top -= 2;
  } else if (top >= 2) {
    top -= 1;
  }
  state.topLine = top;
  recomposeAndRepaint(2108);
}
