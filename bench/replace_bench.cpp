// Replaces ten patterns in a 100 MB file, streaming and in memory, and compares each with
// copying the same file.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "core/coi.h"
#include "core/options.h"
#include "toolcmd/replace_commands.h"

namespace {

// Generates a text file of random words, times a plain copy of it, then times the same
// replacements by the streaming and the in-memory command and prints both as multiples of the
// copy. The patterns sit in a global list that must be filled before either command runs, since
// the commands receive only the item. Each command works on its own fresh duplicate of the source.
const long long kFileSize = 100LL * 1000 * 1000;
const char *const kWords[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
                              "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};

void writeSource(const std::string &path) {
  FILE *out = fopen(path.c_str(), "wb");
  std::string line;
  unsigned seed = 12345;
  // Only whole lines are written, so the file can pass kFileSize by less than one line, which is
  // at most 12 * 9 + 2 = 110 bytes.
  for (long long written = 0; written < kFileSize; written += static_cast<long long>(line.size())) {
    line.clear();
    for (int w = 0; w < 12; w++) {
      seed = seed * 1103515245 + 12345;
      // The higher bits are used because the low bits of such a generator repeat quickly. The
      // first step gives 54236, and 54236 % 16 = 12 picks "mike".
      line += kWords[(seed >> 16) % 16];
      line += ' ';
    }
    line += "\r\n";
    fwrite(line.data(), 1, line.size(), out);
  }
  fclose(out);
}

double timeCopy(const std::string &from, const std::string &to) {
  // Static, as 1 MB would use up a default Windows thread stack.
  static char buffer[1 << 20];
  double t0 = nowMs();
  FILE *in = fopen(from.c_str(), "rb"), *out = fopen(to.c_str(), "wb");
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) fwrite(buffer, 1, n, out);
  // Closing inside the timed span counts the writes still buffered by stdio.
  fclose(in);
  fclose(out);
  return nowMs() - t0;
}

double timeReplace(const std::string &source, const std::string &work, int code) {
  // Done before the clock starts; FALSE lets it overwrite the file that the previous run has
  // already changed.
  CopyFileA(source.c_str(), work.c_str(), FALSE);
  Coi *item = new Coi(work.c_str(), nullptr);
  double t0 = nowMs();
  int rc = code == 21 ? replaceInFileStream(item) : replaceInMemory(item);
  double elapsed = nowMs() - t0;
  Coi::destroy(item);
  // A failure is only printed, and the elapsed time still enters the ratio.
  if (rc) printf("replace failed: %d\n", rc);
  return elapsed;
}

}  // namespace

int main(int argc, char **argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  std::string source = folder + "\\replace-source.txt", copy = folder + "\\replace-copy.txt",
              work = folder + "\\replace-work.txt";
  writeSource(source);
  // Each replacement is as long as its pattern, so the file keeps its size. The last pattern spans
  // a space and matches only where "juliet" follows "lima".
  const char *patterns[][2] = {{"alpha", "ALPHA"},     {"charlie", "CHARLIE"}, {"echo", "ECHO"},
                               {"golf", "GOLF"},       {"india", "INDIA"},     {"kilo", "KILO"},
                               {"mike", "MIKE"},       {"oscar", "OSCAR"},     {"papa", "PAPA"},
                               {"lima juliet", "LIMA-JULIET"}};
  for (auto &p : patterns) gReplacePatterns.add(p[0], static_cast<int>(strlen(p[0])), p[1], static_cast<int>(strlen(p[1])), false);
  gOptions.quiet = 1;
  gOptions.assumeYes = 1;
  double copyMs = timeCopy(source, copy);
  double streamMs = timeReplace(source, work, 21);
  double memoryMs = timeReplace(source, work, 22);
  printf("replace of a 100 MB file with 10 patterns against copying it (%.0f ms):\n", copyMs);
  printf("  streaming   %6.1f x copy (%.0f ms, %s)\n", streamMs / copyMs, streamMs, benchBuild());
  printf("  in memory   %6.1f x copy (%.0f ms, %s)\n", memoryMs / copyMs, memoryMs, benchBuild());
  for (const std::string &name : {source, copy, work}) DeleteFileA(name.c_str());
  return 0;
}
