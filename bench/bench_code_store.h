#pragma once
// A text store of made-up source files (lines of about 200 columns, indented by TABs, words
// from a small vocabulary), the same for every run, for the display benchmarks.
#include <cstdint>
#include <string>

#include "store/text_set.h"

inline uint32_t &benchSeed() {
  static uint32_t seed = 12345;
  return seed;
}

inline uint32_t nextRandom() {
  benchSeed() = benchSeed() * 1103515245u + 12345u;
  return benchSeed() >> 8;
}

// Files of 2000 lines each until the store holds the given bytes of text.
inline void fillCodeStore(TextSet &set, int64_t storeBytes) {
  static const char *const kWords[] = {"alpha", "beta", "gamma", "delta", "return", "value", "index",
                                       "count", "(x)",   "=",    "+",     "{",      "}",     "buffer"};
  set.addLine(":snapfile pxk,1.0.7,lprefix=:file:,memory", true);
  set.addLine("", true);
  int64_t bytes = 0;
  std::string line;
  for (int file = 0; bytes < storeBytes; file++) {
    set.addLine(":file: mtime=1 size=1", true);
    set.addLine(("src\\file" + std::to_string(file) + ".cpp").c_str(), true);
    for (int i = 0; i < 2000; i++) {
      line.assign(nextRandom() % 4, '\t');
      while (line.size() < 150 + nextRandom() % 50) {
        line += kWords[nextRandom() % (sizeof kWords / sizeof *kWords)];
        line += nextRandom() % 7 ? ' ' : '\t';
      }
      set.addLine(line.c_str(), true, (int64_t)line.size());
      bytes += (int64_t)line.size() + 1;
    }
    set.addLine("", true);
  }
  set.finish();
}
