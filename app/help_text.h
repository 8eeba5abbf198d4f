#pragma once
// The built-in help text: carried run-length packed, unpacked once on first use, and the
// anchors of the help block built from it (name -> line within the block).
#include <cstdint>

#include "core/key_map.h"

// The packed text and the size it unpacks to, made at build time from resources/help.
extern const unsigned char gPackedHelpText[];
extern const int32_t gPackedHelpSize;
extern const int32_t gHelpTextSize;

extern KeyMap gHelpLinks;

const int kHelpLinkNameMax = 90;
const int kHelpLineMax = 4086;

// A control byte n below 64 copies the next n bytes; from 64 on the next n / 64 bytes are
// written n % 64 times. 0, or 9 when the output would not fit into size bytes or the packed
// data ends inside an operand (what was written stays).
int unpackRunLength(const unsigned char *packed, int32_t packedSize, char *out, int32_t size, int32_t *outLength);
int unpackHelpText(char *out, int32_t size);
// The unpacked text, NUL-terminated; null when it could not be unpacked.
const char *helpText();

void helpLinkAdd(const char *name, int length, int line);
// The anchor's line within the help block, or -1 (logged as a broken link).
int helpLinkLine(const char *name);
