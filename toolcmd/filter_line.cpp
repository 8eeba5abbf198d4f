/*
 * Holds the current line and its parallel colour line as shared globals, which the selection and
 * processing steps change in place.
 */
#include "toolcmd/filter_line.h"

#include <cstring>

char gFilterLine[kFilterLineSize + 100];
char gFilterAttributes[kFilterLineSize + 100];
char gSeparators[kMaxSeparators + 1];
bool gBlockSeparators = false;

void fillAttrLine(char code) {
  int length = static_cast<int>(strlen(gFilterLine));
  memset(gFilterAttributes, code ? code : ' ', length);
  gFilterAttributes[length] = 0;
}

void markAttributes(int offset, int length, char code) {
  int end = offset + length;
  if (end > kFilterLineSize) end = kFilterLineSize;
  int attributeLength = static_cast<int>(strlen(gFilterAttributes));
  // Clipping to the attribute line's own length keeps its terminating zero in place.
  for (int i = offset < 0 ? 0 : offset; i < end && i < attributeLength; i++) gFilterAttributes[i] = code;
}
