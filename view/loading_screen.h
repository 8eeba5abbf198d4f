#pragma once
// The loading screen over a view while a load runs: the transfer status box of the current
// open or download, the logo, the stop button, and the progress rows beneath.
#include <cstdint>

class Coi;

const int kTransferTextSize = 90;

// The transfer box's text: a spinner turned by the repaint count, the label with a dot
// blinking every 500 ms, and the bytes (and the extra value, when not 0) in bytes or mb.
void formatTransferText(char (&out)[kTransferTextSize], const char *label, int64_t elapsedMs, int64_t bytes,
                        int64_t extra, int repaintCount);

// Writes the counts, speed, filters and current name of a load into the loading view (the
// busy view, else the first), at most once per progress throttle interval.
void showLoadProgress(Coi *item, unsigned long files, unsigned long lines, unsigned long megabytes, int skipped,
                      const char *skippedExts);
