#pragma once
// The registry of the one half-written output file, which a Ctrl-C removes.
#include <cstdint>
#include <cstdio>

struct OutputFile {
  FILE *file;
  char name[4096];
};

extern OutputFile gOutputFile;
extern uint8_t gCtrlCDeletesOutput;  // Ctrl-C removes the registered file and ends the process

// Opens the file (a read-only "wb" target is made writable and tried once more) and
// registers it unless another file is registered; null on failure.
FILE *openForWrite(const char *path, const char *mode);
int closeOutputFile(FILE *file);
void registerOutputFile(FILE *file, const char *name);
void unregisterOutputFile();
void removeOutputFile();
int checkOutputFileClosed();
int clearReadOnly(const char *path);

struct CtrlCScope {
  explicit CtrlCScope(uint8_t deletesOutput) { gCtrlCDeletesOutput = deletesOutput; }
  ~CtrlCScope() { gCtrlCDeletesOutput = 1; }
  CtrlCScope(const CtrlCScope &) = delete;
  CtrlCScope &operator=(const CtrlCScope &) = delete;
};
