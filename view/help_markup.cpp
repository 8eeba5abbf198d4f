// The markup of the built-in help texts: one picture reference "{pic:name}" or one link
// "<<target>>" / "<<target/key>>" per line, expanded for display, for the link colours and
// for following a clicked link.
#include <cstring>

#include "log/message_log.h"
#include "store/text_block.h"
#include "store/text_set.h"
#include "core/strings.h"
#include "view/builtin_pictures.h"
#include "view/master_frame.h"
#include "view/view.h"

namespace {

// Room for 89 characters and the closing zero, which is why expandHelpMarkup accepts a link key of
// 1 to 89 characters.
const int kPatternSize = 90;
const int kMaxPictureName = 91;

// Copies at most n characters of text into out at *length when they fit below size.
bool appendPart(char *out, int size, int *length, const char *text, int n) {
  // A part goes in whole or not at all, and one byte stays reserved for the closing zero. With
  // size 10 and 6 characters written, 3 more fit and 4 are refused, leaving out as it was.
  if (*length + n > size - 1) return false;
  memcpy(out + *length, text, n);
  *length += n;
  out[*length] = 0;
  return true;
}

bool pictureReady(const BuiltinPicture &picture) {
  return picture.data && picture.size && picture.name && picture.pixels && picture.width && picture.height;
}

// Places a known, ready picture on the right of the screen row of its line, once per screen.
void placePicture(View *view, int line, int index) {
  const BuiltinPicture &picture = gBuiltinPictures[index];
  if (view->pictureCount >= kMaxPictures) return;
  for (int i = 0; i < view->pictureCount; i++)
    if (view->pictures[i].picture == index) return;
  // The picture ends 40 pixels before the right edge of the tile. At a tile width of 800, a
  // picture 300 wide starts at 460; one wider than 660 would start left of 100 and is not placed.
  int x = gMasterFrame.tileWidth - (picture.width + 40);
  int y = (line - view->state.topLine) * view->cellHeight;
  if (x < 100 || y < 0 || y > gMasterFrame.referenceHeight) return;
  view->pictures[view->pictureCount++] = {index, x, y, x + picture.width, y + picture.height};
}

// Answers -1 when the line holds no usable picture markup.
int expandPicture(View *view, int line, const char *text, char *out, int outSize) {
  const char *start = strstr(text, "{pic:");
  if (!start) return -1;
  const char *name = start + 5;
  const char *close = strchr(name, '}');
  // A name may have up to 90 characters, so that it fits into wanted with its closing zero.
  if (!close || close - name >= kMaxPictureName) return -1;
  char wanted[kMaxPictureName];
  strcopy(wanted, name, (int)(close - name) + 1);
  int length = 0;
  out[0] = 0;
  // The text before the markup is cut to what out can hold, so this append cannot be refused. Text
  // after the closing brace is not shown.
  appendPart(out, outSize, &length, text, (int)(start - text) < outSize - 1 ? (int)(start - text) : outSize - 1);
  for (int i = 0; gBuiltinPictures[i].name; i++) {
    if (strcmp(gBuiltinPictures[i].name, wanted)) continue;
    if (!pictureReady(gBuiltinPictures[i])) {
      logError(0, "incomplete pic: %s", wanted);
      // An unusable or unknown picture is logged but still counts as handled, so the line shows
      // its leading text instead of raw markup.
      return 1;
    }
    placePicture(view, line, i);
    return 1;
  }
  logError(0, "no such pic: %s", wanted);
  return 1;
}

// The global line of the first line in the next line's block that the pattern matches.
bool findLinkTarget(View *view, int line, const char *pattern, int *outTarget) {
  if (line + 1 >= view->lineCount(0)) return false;
  TextBlock *block = view->lineBlock(line + 1, nullptr, nullptr, 23105);
  if (!block) return false;
  for (int i = 0; i < block->lineCount; i++) {
    if (!matchStarPattern(block->line(i), pattern)) continue;
    *outTarget = block->firstLine + i;
    return true;
  }
  return false;
}

}  // namespace

// Splits a copy of the pattern at its stars. The first piece must begin the text and each later
// one must occur somewhere in it, so "ab*cd" matches "abxxcde". A leading star leaves an empty
// first piece, which matches any text.
bool matchStarPattern(const char *text, const char *pattern) {
  char copy[kPatternSize];
  strcopy(copy, pattern, kPatternSize);
  char *piece = copy;
  bool first = true;
  while (piece) {
    char *star = strchr(piece, '*');
    if (star) *star = 0;
    if (first ? strncmp(text, piece, strlen(piece)) != 0 : !strstr(text, piece)) return false;
    first = false;
    piece = star ? star + 1 : nullptr;
  }
  return true;
}

// False means the line is to be taken as it stands, though out may already hold part of it. With
// "see " before a link to intro with key [a], out reads "see intro", the pattern is "[a]" and
// cells 4 to 8 get 'L'.
bool expandHelpMarkup(View *view, int line, const char *text, char *out, int outSize, char *attrOut,
                      int attrOutSize, int column, int *outTarget) {
  int picture = expandPicture(view, line, text, out, outSize);
  if (picture >= 0) return true;
  const char *open = strstr(text, "<<");
  if (!open) return false;
  int length = 0;
  out[0] = 0;
  if (open - text > outSize - 4 || !appendPart(out, outSize, &length, text, (int)(open - text))) return false;
  const char *target = open + 2;
  const char *close = strstr(target, ">>");
  if (!close) return false;
  bool http = startsWith(target, "http://");
  // A web address contains slashes of its own, so there only a slash followed by a bracket starts
  // the key.
  const char *separator = strstr(target, http ? "/[" : "/");
  const char *key = nullptr;
  int keyLength = 0;
  const char *targetEnd = close;
  if (separator && separator < close) {
    key = separator + 1;
    keyLength = (int)(close - key);
    // With an empty or overlong key the target runs to the closing marks, slash included, and
    // serves as the pattern itself.
    if (keyLength >= 1 && keyLength <= 89)
      targetEnd = separator;
    else
      key = nullptr;
  }
  int targetLength = (int)(targetEnd - target);
  if (!appendPart(out, outSize, &length, target, targetLength) ||
      !appendPart(out, outSize, &length, close + 2, (int)strlen(close + 2)))
    return false;
  char pattern[kPatternSize];
  if (key)
    strcopy(pattern, key, keyLength + 1 < kPatternSize ? keyLength + 1 : kPatternSize);
  else
    strcopy(pattern, target, targetLength + 1 < kPatternSize ? targetLength + 1 : kPatternSize);
  int position = (int)(open - text);
  int offset = view->state.hOffset;
  if (outTarget) {
    if (http) {
      *outTarget = 1;
    } else if (column + offset >= position && column + offset < position + targetLength) {
      if (!findLinkTarget(view, line, pattern, outTarget)) return false;
    }
  }
  if (attrOut) {
    char code = pattern[0] == '[' ? 'L' : 'l';
    // Scrolled by 4, a link at position 10 with 5 characters colours cells 6 to 10; cells left of
    // the view are skipped.
    for (int cell = position - offset; cell < position - offset + targetLength; cell++)
      if (cell >= 0 && cell < attrOutSize - 2) attrOut[cell] = code;
  }
  return true;
}
