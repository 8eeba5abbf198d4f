#pragma once
// The file type of a text block, decided from its name and first line when the block is
// indexed, and kept in the low byte of its lines' attribute words for the colouring.
#include <cstdint>

// The line attribute byte (the low byte of a line's attribute word).
const uint8_t kSyntaxTypeMask = 0x3f;
const uint8_t kSyntaxXmlBit = 0x20;
const uint8_t kSyntaxMarkupBit = 0x40;
const uint8_t kSyntaxInCommentBit = 0x80;

enum SyntaxType { kSyntaxNone = 0, kSyntaxC = 1, kSyntaxJava = 2, kSyntaxSql = 3, kSyntaxCss = 4, kSyntaxScript = 5, kSyntaxHelp = 8 };

// Longer words are not words to the colouring.
const int kSyntaxWordMax = 40;

// An ASCII letter or digit, or '_'.
inline bool isSyntaxWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The attribute byte bits 0..6 of a text block from its name and first text line (or null).
int syntaxTypeOf(const char *name, const char *firstLine);
