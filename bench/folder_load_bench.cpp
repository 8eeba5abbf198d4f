// Loads a folder tree into the text store the way the browser does (tree walk, snapfile
// writer, line sink) and compares the time with plainly reading the same files.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/headless_load.h"

namespace {

void listFiles(const std::string &folder, std::vector<std::string> *files) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      listFiles(folder + "\\" + name, files);
    else
      files->push_back(folder + "\\" + name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

// The baseline: every file read whole, with the folder search that finds them.
double timeRead(const std::string &root, long long *bytes) {
  static std::vector<char> buffer(1 << 20);
  double t0 = nowMs();
  std::vector<std::string> files;
  listFiles(root, &files);
  *bytes = 0;
  for (const std::string &path : files) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) continue;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), f)) > 0) *bytes += n;
    fclose(f);
  }
  return nowMs() - t0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: folder_load_bench <folder>\n");
    return 2;
  }
  std::string root = argv[1];
  long long bytes = 0;
  timeRead(root, &bytes);  // warms the file cache for both
  double readMs = 1e30, loadMs = 1e30;
  for (int round = 0; round < 3; round++) {
    double r = timeRead(root, &bytes), l = timeHeadlessLoad(root);
    if (r < readMs) readMs = r;
    if (l < loadMs) loadMs = l;
  }
  printf("folder: %.1f MB read, %d files and %d lines loaded (%d-bit build)\n", bytes / 1e6, gTextSet.fileCount(),
         gTextSet.totalLines, (int)sizeof(void *) * 8);
  printf("load into text store: %.2f x reading the files\n", loadMs / readMs);
  return 0;
}
