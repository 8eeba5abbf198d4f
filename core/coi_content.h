#pragma once
// Reading items: the line window, the content test and the byte classes it uses.

// The line window: its buffer size, the part that holds data and the unread amount below
// which it refills.
enum { kLineWindowSize = 20630, kLineWindowData = 20530, kLineRefillBelow = 10165 };
// Bytes the content test reads from the start of an item.
enum { kBinaryScanLength = 4096 };

// False for the control bytes that never occur in text: 0 to 7, 11 and 14 to 25.
bool isPlainByte(unsigned char byte);
