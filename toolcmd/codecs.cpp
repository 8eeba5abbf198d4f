#include "toolcmd/codecs.h"

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/chunked_io.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "core/strings.h"
#include "toolcmd/tool_checks.h"

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's place in the alphabet plus one, 0 for the others: looked up, not searched.
struct Base64Values {
  uint8_t of[256];
};
constexpr Base64Values base64Values() {
  Base64Values values = {};
  for (int i = 0; kBase64Alphabet[i]; i++) values.of[static_cast<unsigned char>(kBase64Alphabet[i])] = i + 1;
  return values;
}
constexpr Base64Values kBase64Values = base64Values();
const char kUrlSpecials[] = "\"<>%\\^[]`+$,@:;/!#?=&";

char escapedChar(char c, int flags) {
  if (c == ',') return (flags & kEscapeComma) ? ',' : 0;
  return slashPatternChar(c);
}

bool needsPercent(unsigned char c) { return c <= 32 || c >= 123 || strchr(kUrlSpecials, c); }

}  // namespace

int decodeFormatEscapes(char *destination, int size, const char *source, int sourceLength, int flags) {
  int used = 0;
  for (int i = 0; i < sourceLength && source[i];) {
    if (used >= size - 10)
      return printError("format string too long: \"%.*s\"\n", sourceLength, source) + 9;
    int left = sourceLength - i;
    const char *at = source + i;
    if (gOptions.slashPatterns && at[0] == '\\') {
      if (left >= 4 && at[1] == 'x') {
        int value = parseHexByte(at + 2);
        if (value <= 0)
          return printError("illegal value for \\xnn in format string. use 01 to FF, e.g. \\x09\n") + 9;
        destination[used++] = static_cast<char>(value);
        i += 4;
        continue;
      }
      char escaped = left >= 2 ? escapedChar(at[1], flags) : 0;
      if (escaped) {
        destination[used++] = escaped;
        i += 2;
        continue;
      }
    }
    destination[used++] = source[i++];
  }
  destination[used] = 0;
  return 0;
}

int encodeUrl(const char *text, char *destination, int size) {
  int budget = size - 2, used = 0;
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++) {
    bool percent = needsPercent(*c);
    if (budget < (percent ? 4 : 1)) {
      destination[used] = 0;
      return printError("encodeUrl buffer overflow\n") + 9;
    }
    if (percent) {
      used += snprintf(destination + used, 4, "%%%02X", *c);
      budget -= 3;
    } else {
      destination[used++] = static_cast<char>(*c);
      budget--;
    }
  }
  destination[used] = 0;
  return 0;
}

// "%00" is refused like a broken pair: a NUL would silently cut the text.
int decodeUrl(char *text) {
  for (char *c = text; *c; c++) {
    if (*c != '%') continue;
    char pair[3] = {c[1], c[1] ? c[2] : '\0', 0};
    unsigned char value = 0;
    if (hexToBytes(pair, &value, 1) == 0 && value) {
      *c = static_cast<char>(value);
      memmove(c + 1, c + 3, strlen(c + 3) + 1);
    } else if (!gOptions.quiet) {
      printWarning("wrong url entity code: %%%s\n", pair);
    }
  }
  return 0;
}

void base64EncodeBlock(const unsigned char *in, char *out, int valid) {
  unsigned char b0 = in[0], b1 = valid > 1 ? in[1] : 0, b2 = valid > 2 ? in[2] : 0;
  out[0] = kBase64Alphabet[b0 >> 2];
  out[1] = kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)];
  out[2] = valid > 1 ? kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)] : '=';
  out[3] = valid > 2 ? kBase64Alphabet[b2 & 63] : '=';
}

namespace {

// The groups of a line and those still to go in the current one; a line of no groups ends
// only with the text.
struct Base64Line {
  int groups, left;
};

// The encoding of length bytes with CR LF after every full line and, when the text ends with
// them, after the last group; the characters written, or -1 when the destination is too small.
int encodeGroups(const unsigned char *source, int length, bool textEnds, char *destination, int size,
                 Base64Line *line) {
  int used = 0;
  for (int i = 0; i < length; i += 3) {
    if (used + 4 > size - 1) return -1;
    base64EncodeBlock(source + i, destination + used, length - i < 3 ? length - i : 3);
    used += 4;
    bool lineFull = line->groups > 0 && --line->left == 0;
    if (lineFull) line->left = line->groups;
    if ((lineFull || (textEnds && i + 3 >= length)) && size - used >= 3) {
      destination[used++] = '\r';
      destination[used++] = '\n';
    }
  }
  if (used >= size) return -1;
  destination[used] = 0;
  return used;
}

// The end of the text's whole groups: a cut after a multiple of four alphabet characters
// splits no group.
int wholeGroupsEnd(const char *text, int length) {
  int characters = 0;
  for (int i = 0; i < length; i++) characters += kBase64Values.of[static_cast<unsigned char>(text[i])] != 0;
  int excess = characters % 4, end = length;
  while (excess > 0)
    if (kBase64Values.of[static_cast<unsigned char>(text[--end])]) excess--;
  return end;
}

// The bytes a decoding passed over that are neither in the alphabet, line ends, blanks nor '=':
// counted, with the offset of the first and the first few named.
struct Base64Junk {
  int64_t count = 0, first = -1;
  char shown[80] = "";

  void scan(const char *bytes, int length, int64_t offset) {
    for (int i = 0; i < length; i++) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (kBase64Values.of[c] || (c && strchr("\r\n\t =", c))) continue;
      if (first < 0) first = offset + i;
      if (++count <= 16) strcatf(shown, sizeof shown, c > 32 && c < 127 ? " %c" : " 0x%02X", c);
    }
  }
  // 1 after the line when there were any, else 0.
  int report(const char *name) const {
    if (!count) return 0;
    printError("%s: %lld bytes that are not base64 were passed over, the first at offset %lld:%s%s\n", name,
               static_cast<long long>(count), static_cast<long long>(first), shown, count > 16 ? " ..." : "");
    return 1;
  }
};

// A file is coded piece by piece through buffers used again and again: a whole file in
// fresh memory costs a page fault every few kilobytes.
const int kStreamPiece = 3 << 18;

}  // namespace

int base64Encode(const unsigned char *source, int length, char *destination, int size, int lineLength) {
  Base64Line line = {lineLength / 4, lineLength / 4};
  return encodeGroups(source, length, true, destination, size, &line) < 0 ? 9 : 0;
}

int base64EncodeFile(FILE *file, int lineLength) {
  Base64Line line = {lineLength / 4, lineLength / 4};
  int room = kStreamPiece / 3 * 4 * 2 + 8;  // every group may end a line
  unsigned char *piece = static_cast<unsigned char *>(malloc(kStreamPiece));
  char *text = static_cast<char *>(malloc(room));
  int rc = piece && text ? 0 : printError("out of memory\n") + 9;
  StdoutBuffering buffering;
  for (int got = kStreamPiece; !rc && got == kStreamPiece;) {
    got = static_cast<int>(readBlock(piece, kStreamPiece, file));
    int next = got == kStreamPiece ? fgetc(file) : EOF;
    if (next != EOF) ungetc(next, file);
    int length = encodeGroups(piece, got, next == EOF, text, room, &line);
    // Standard output's text mode gives the line ends their CRs again.
    for (const char *c = text; length > 0 && *c;) {
      size_t run = strcspn(c, "\r");
      writeStdout(c, run);
      c += run + (c[run] == '\r');
    }
  }
  if (!rc && ferror(file)) rc = printError("cannot read the whole file\n") + 9;
  free(piece);
  free(text);
  return rc;
}

int base64DecodeFile(FILE *file, const char *name) {
  char *piece = static_cast<char *>(malloc(kStreamPiece + 4));
  unsigned char *bytes = static_cast<unsigned char *>(malloc(kStreamPiece / 4 * 3 + 3));
  int rc = piece && bytes ? 0 : printError("out of memory\n") + 9;
  fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  Base64Junk junk;
  {
    StdoutBuffering buffering;
    // Up to three characters of a group wait in front of the next piece; the other bytes
    // among them are passed over here, as the decoder would pass them over there.
    int64_t offset = 0;
    for (int held = 0, got = kStreamPiece; !rc && got == kStreamPiece; offset += got) {
      got = static_cast<int>(readBlock(piece + held, kStreamPiece, file));
      junk.scan(piece + held, got, offset);
      int length = held + got, end = got == kStreamPiece ? wholeGroupsEnd(piece, length) : length;
      int written = base64Decode(piece, end, bytes, kStreamPiece / 4 * 3 + 3);
      if (written < 0) rc = printError("cannot decode: %s\n", name) + 9;
      if (written > 0) writeStdout(reinterpret_cast<char *>(bytes), static_cast<size_t>(written));
      held = 0;
      for (int i = end; i < length; i++)
        if (kBase64Values.of[static_cast<unsigned char>(piece[i])]) piece[held++] = piece[i];
    }
  }
  if (!rc && ferror(file)) rc = printError("cannot read the whole file: %s\n", name) + 9;
  free(piece);
  free(bytes);
  return rc ? rc : junk.report(name);
}

int base64CharValue(unsigned char c) { return kBase64Values.of[c]; }

void base64DecodeBlock(const int *values, unsigned char *out) {
  out[0] = static_cast<unsigned char>(values[0] << 2 | values[1] >> 4);
  out[1] = static_cast<unsigned char>(values[1] << 4 | values[2] >> 2);
  out[2] = static_cast<unsigned char>(values[2] << 6 | values[3]);
}

int base64Decode(const char *source, int length, unsigned char *destination, int size) {
  int values[4] = {0, 0, 0, 0}, count = 0, used = 0;
  for (int i = 0; i <= length; i++) {
    // A whole group of four alphabet characters, the usual case, goes across at once.
    if (count == 0 && length - i >= 4 && size - used >= 3) {
      const unsigned char *at = reinterpret_cast<const unsigned char *>(source + i);
      int group[4];
      for (int k = 0; k < 4; k++) group[k] = kBase64Values.of[at[k]] - 1;
      if ((group[0] | group[1] | group[2] | group[3]) >= 0) {
        base64DecodeBlock(group, destination + used);
        used += 3;
        i += 3;
        continue;
      }
    }
    int value = i < length ? base64CharValue(static_cast<unsigned char>(source[i])) : 0;
    if (value) values[count++] = value - 1;
    if (count < 4 && i < length) continue;
    if (count > 1) {
      unsigned char bytes[3];
      for (int k = count; k < 4; k++) values[k] = 0;
      base64DecodeBlock(values, bytes);
      for (int k = 0; k < count - 1; k++) {
        if (used >= size) return -1;
        destination[used++] = bytes[k];
      }
    }
    count = 0;
  }
  return used;
}
