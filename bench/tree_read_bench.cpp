// The least a Windows program does to digest or search every file of a tree: the files found
// by a folder search, each read with one open, reads of 64 KB and one close. Under Wine the
// open, the first read and the close are each a request to the Wine server, which sets the
// floor of pxk's tree commands. pxk_bench.sh times it as a process, as it times pxk.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_tree.h"

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: tree_read_bench <folder>\n");
    return 2;
  }
  static char buffer[1 << 16];
  std::vector<std::string> files;
  listFiles(argv[1], &files);
  long long bytes = 0;
  for (const std::string &name : files) {
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) bytes += got;
    CloseHandle(file);
  }
  printf("%zu files, %lld bytes\n", files.size(), bytes);
  return 0;
}
