#include "toolcmd/tool_output.h"

#include <windows.h>

#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/console.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/masks.h"
#include "core/printers.h"
#include "core/status_line.h"

FILE *gToolOutput = nullptr;

FILE *toolOutput() { return gToolOutput ? gToolOutput : stdout; }

namespace {

FileRewrite gOutputRewrite;
char gOwnNames[2][4096];  // full names of the output file and its temporary file

void fullName(const char *name, char *out) {
  DWORD length = GetFullPathNameA(name, 4096, out, nullptr);
  if (!length || length >= 4096) out[0] = 0;
}

}  // namespace

int openToolOutputFile(const char *name) {
  if (!strcmp(name, "-")) return 0;
  if (int rc = refuseRewrite(name)) return rc < 9 ? 9 : rc;
  gToolOutput = gOutputRewrite.open(name, "wb");
  if (!gToolOutput) return printError("cannot write: %s\n", name) + 9;
  fullName(name, gOwnNames[0]);
  fullName(gOutputRewrite.tempName(), gOwnNames[1]);
  return 0;
}

int closeToolOutputFile(int rc) {
  if (!gToolOutput) return rc;
  gToolOutput = nullptr;
  gOwnNames[0][0] = gOwnNames[1][0] = 0;
  if (gOutputRewrite.commit() && !rc) rc = printError("cannot write the output fully\n") + 9;
  return rc;
}

bool isOwnOutput(const char *name) {
  if (!gOwnNames[0][0]) return false;
  char full[4096];
  fullName(name, full);
  return !stricmpText(full, gOwnNames[0]) || !stricmpText(full, gOwnNames[1]);
}

void addChainFileHeader(const char *name, int extraAttributes) {
  char text[4106], marks[4106] = "";
  snprintf(text, sizeof text, ":file %s", name);
  padRight(marks, sizeof marks, 'f', static_cast<int>(strlen(text)) + extraAttributes);
  gCommandChain.addText(text, marks, 0);
}

void printConsoleFileHeader(const char *name) {
  gStatusLine.clear();
  setTextColor(gColorFile);
  printf("%s :\n", name);
  setTextColor(-1);
}

void addChainOutFileName(const char *name, const char *root) {
  Coi *item = new Coi(name, root);
  gCommandChain.addOutFile(item);
  Coi::destroy(item);
}
