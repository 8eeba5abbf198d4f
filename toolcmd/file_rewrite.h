#pragma once
// Writes a file anew through a temporary file in the same folder, which replaces the target
// only once everything was written: a failed or interrupted write leaves the old file whole.
#include <cstdio>

// 0 when the file may be rewritten (or does not exist yet); 9 after the error for a read-only
// file, whose protection no command drops on its own.
int refuseReadOnly(const char *name);

class FileRewrite {
 public:
  FileRewrite() : file(nullptr), target(), temp() {}
  ~FileRewrite();
  FileRewrite(const FileRewrite &) = delete;
  FileRewrite &operator=(const FileRewrite &) = delete;

  // The temporary file opened with the mode ("w" or "wb"); null when it cannot be made.
  FILE *open(const char *targetName, const char *mode);
  // Closes the temporary file and moves it over the target; 0, or 9 when a write, the close
  // or the move failed (the temporary file is removed, the target stays as it was).
  int commit();

 private:
  FILE *file;
  char target[4096];
  char temp[4106];

  void abandon();
};
