// The clipboard word group: while it is on, every word on the screen is marked by whether
// the clipboard text holds it. The clipboard's words are folded and put into a set once,
// when the group is taken, so composition only looks each word up.
#include <cstdlib>
#include <cstring>
#include <new>

#include "settings/clipboard_holder.h"
#include "log/message_log.h"
#include "settings/word_chars.h"
#include "core/binary_text.h"
#include "core/counted_text_set.h"
#include "view/view.h"

const int64_t kMaxClipboardGroupBytes = 1000000;
const int kMaxGroupWord = 189;  // longer words on the screen are never looked up

// Adds every run of extraction word characters and '_' of the folded text to the set.
static void addFoldedWords(TextCountSet *set, const char *text, const uint8_t *map) {
  char word[kMaxGroupWord + 1];
  int length = 0;
  for (const char *p = text;; p++) {
    uint8_t folded = *p ? map[(uint8_t)*p] : 0;
    if (folded && (isExtractWordChar(folded) || folded == '_')) {
      if (length < kMaxGroupWord) word[length] = (char)folded;
      length++;
      continue;
    }
    if (length > 0 && length <= kMaxGroupWord) {
      word[length] = 0;
      set->add(word, 1);
    }
    length = 0;
    if (!*p) return;
  }
}

void View::toggleClipboardWordGroup() {
  if (clipWordGroup) {
    delete clipWordGroup;
    clipWordGroup = nullptr;
    showMessage("Clipboard word group match off.", false, true);
  } else {
    int status = 0;
    int64_t size = 0;
    gClipboardHolder.getText(&status, false, &size, true);
    if (size > kMaxClipboardGroupBytes) {
      showMessageF("Clipboard text too large. Select less than 1 MB.");
      return;
    }
    char *text = gClipboardHolder.getText(&status, false, &size, false);
    if (!text) return;
    clipWordGroup = new (std::nothrow) TextCountSet;
    if (clipWordGroup) {
      clipWordGroup->setCaseSensitive(1);
      addFoldedWords(clipWordGroup, text, searchOptions.findMap);
      showMessage("Clipboard word group match on.", false, true);
    } else {
      logError(0, "out of memory");
    }
    free(text);
  }
  recomposeAndRepaint(23103);
}

// Each word of the text, folded, is looked up in the group: 28 marks a word the clipboard
// holds, 29 one it does not.
void View::markClipboardWordGroup(const char *text, char *attrRow, int width) {
  const uint8_t *map = searchOptions.findMap;
  char word[kMaxGroupWord + 1];
  int i = 0;
  while (text[i]) {
    while (text[i] && gNonWordCharTable[map[(uint8_t)text[i]]] && text[i] != '_') i++;
    int start = i;
    while (text[i] && (gWordCharTable[map[(uint8_t)text[i]]] || text[i] == '_')) i++;
    int length = i - start;
    if (length == 0 || i >= width - 10) return;
    if (length > kMaxGroupWord) continue;
    for (int k = 0; k < length; k++) word[k] = (char)map[(uint8_t)text[start + k]];
    word[length] = 0;
    memset(attrRow + start, clipWordGroup->has(word) ? 28 : 29, length);
  }
}
