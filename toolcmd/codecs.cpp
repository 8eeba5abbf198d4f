#include "toolcmd/codecs.h"

#include <cstdio>
#include <cstring>

#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "toolcmd/tool_checks.h"

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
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

int base64Encode(const unsigned char *source, int length, char *destination, int size, int lineLength) {
  int used = 0, groups = 0, groupsPerLine = lineLength / 4;
  for (int i = 0; i < length; i += 3) {
    if (used + 4 > size - 1) return 9;
    base64EncodeBlock(source + i, destination + used, length - i < 3 ? length - i : 3);
    used += 4;
    bool lineFull = groupsPerLine > 0 && ++groups % groupsPerLine == 0;
    if ((lineFull || i + 3 >= length) && size - used >= 3) {
      destination[used++] = '\r';
      destination[used++] = '\n';
    }
  }
  if (used >= size) return 9;
  destination[used] = 0;
  return 0;
}

int base64CharValue(unsigned char c) {
  const char *at = c ? strchr(kBase64Alphabet, c) : nullptr;
  return at ? static_cast<int>(at - kBase64Alphabet) + 1 : 0;
}

void base64DecodeBlock(const int *values, unsigned char *out) {
  out[0] = static_cast<unsigned char>(values[0] << 2 | values[1] >> 4);
  out[1] = static_cast<unsigned char>(values[1] << 4 | values[2] >> 2);
  out[2] = static_cast<unsigned char>(values[2] << 6 | values[3]);
}

int base64Decode(const char *source, int length, unsigned char *destination, int size) {
  int values[4] = {0, 0, 0, 0}, count = 0, used = 0;
  for (int i = 0; i <= length; i++) {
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
