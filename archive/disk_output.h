#pragma once
// The engine's disk output side: output paths, folders, file times and NT security.
// This system extracts to memory only; these are the parts the engine core calls.
#include <cstdint>

struct UnzipState;

enum { kCheckdirEnd = 4, kCheckdirNoMemory = 0xA00 };

// Prepares or ends the output folder state; above 512 reports a failure.
int checkdir(UnzipState *state, const char *path, int request);
// Turns the entry's name into its output path; 0 when the entry is to be written.
int mapname(UnzipState *state, int renamed);
// Closes a written output file and gives it the entry's attributes and times.
void zipCloseOutput(UnzipState *state);
// Sets the archive file's time to the newest entry time; 0 done.
int stampFile(const char *path, int32_t time);
// Checks an unpacked NT security descriptor; 0 when it is sound.
int testNtSecurity(UnzipState *state, const uint8_t *data, uint32_t size);
