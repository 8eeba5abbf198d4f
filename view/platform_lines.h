#pragma once
// Help lines for one platform: "w:" lines show outside Linux mode only, "u:" lines in Linux
// mode only, "b:" lines never, and "x:" marks a line for both.

// The position in text after the lines skipped for this platform and the prefix of the line
// that stays.
const char *skipUserCommandLines(const char *text, bool linuxMode);
