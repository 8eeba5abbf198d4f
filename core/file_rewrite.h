#pragma once
// Writes a file anew through a temporary file in the same folder, which is flushed to the disk
// and replaces the target only once everything was written: a failed or interrupted write
// leaves the old file whole and removes the temporary one.
#include <cstdio>

// 0 when the file may be written (or does not exist yet); otherwise the one line that says
// why not and the result for the caller to return: 9 for a read-only file, whose protection
// no command drops on its own, and 1 for a link, which a rewrite would turn into a plain copy.
int refuseRewrite(const char *name);

class FileRewrite {
 public:
  FileRewrite() : file(nullptr), target(), temp() {}
  ~FileRewrite();
  FileRewrite(const FileRewrite &) = delete;
  FileRewrite &operator=(const FileRewrite &) = delete;

  // The temporary file opened with the mode ("w" or "wb"); null when it cannot be made.
  FILE *open(const char *targetName, const char *mode);
  // The temporary file's name while it is open, else an empty text.
  const char *tempName() const { return temp; }
  // Flushes and closes the temporary file and moves it over the target; 0, or 9 when a write,
  // the flush, the close or the move failed (the temporary file is removed, the target stays
  // as it was).
  int commit();
  // Removes the temporary file; the target stays as it was.
  void abandon();

 private:
  FILE *file;
  char target[4096];
  char temp[4106];
};
