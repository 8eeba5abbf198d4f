#pragma once
// The band of recently loaded text that the loading view shows in fading rows. The loader
// thread adds to it while the GUI thread paints it; the painter restarts it after drawing.
#include <atomic>
#include <cstdint>

const int kLoadPreviewSize = 100000;

struct LoadPreviewText {
  char text[kLoadPreviewSize + 100];
  std::atomic<int32_t> writePos;
  std::atomic<int32_t> skipCount;
  int32_t previewMode;
  int64_t startTick;

  LoadPreviewText();
  void add(const char *line, int length);
  int64_t age() const;
  const char *rowText(int row, int *width) const;
};

extern LoadPreviewText gLoadPreviewText;
