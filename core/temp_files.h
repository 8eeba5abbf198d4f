#pragma once
// Unique scratch files of the file-tool commands under the temporary folder.
#include <cstdint>

extern uint8_t gKeepTemp;  // "-keeptmp"
extern uint8_t gShowTemp;  // "-showtmp": name every temporary file used

// Overrides TEMP and TMP for temporary files (the text is copied).
void setTempDir(const char *folder);
const char *tempDir();

// The name "zz-tmp-pxk-" number suffix in the temporary folder. The file is created
// exclusively on first use: an existing name is passed over for the next number, so two
// holders never share a file. It is deleted with the holder unless keep was asked for.
class TempFile {
 public:
  TempFile(const char *suffix, bool keep, int number);
  ~TempFile();
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  // The created file's name, or null after a reported failure.
  const char *name();

 private:
  uint8_t keepFile;
  int32_t number;       // 0: the process id
  const char *suffix;   // borrowed
  char *builtName;      // owned, null until built

  int build();
};
