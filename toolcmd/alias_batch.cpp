/*
 * Condenses an alias batch file into one summary line. The first line decides whether the file
 * counts; appendCommands then reads on through the same FILE, so that line never reaches the
 * summary. The result joins the command chain's text when that is being collected, else it is
 * printed.
 */
#include "toolcmd/alias_batch.h"

#include <cstdio>
#include <cstring>

#include "core/command_chain.h"
#include "core/strings.h"
#include "core/wide_paths.h"

static const int kMaxSummaryLines = 10;

// Appends the batch's further lines without their line ends and leading '@', joined by " , ".
static void appendCommands(FILE *file, char *summary, int size) {
  char line[4097];
  for (int count = 0; count < kMaxSummaryLines && fgets(line, sizeof line, file); count++) {
    cutLineEnd(line);
    strcatf(summary, size, "%s%s", count ? " , " : "", line[0] == '@' ? line + 1 : line);
  }
}

int printAliasBatch(const char *name, bool *isAliasBatch) {
  FILE *file = openFile(name, "r");
  if (!file) return 1;
  char line[4097];
  if (!fgets(line, sizeof line, file)) {
    fclose(file);
    return 1;
  }
  // Other files also return 0 but leave *isAliasBatch untouched, so the caller has to preset it.
  if (startsWith(line, "@rem pxk alias batch")) {
    if (isAliasBatch) *isAliasBatch = true;
    const char *base = strrchr(name, '\\');
    base = base ? base + 1 : name;
    const char *batch = strstr(base, ".bat");
    char summary[4097];
    // "C:\bin\ll.bat" with the second line "@dir /w" gives "ll", a tab and "= dir /w".
    snprintf(summary, sizeof summary, "%.*s\t= ", batch ? static_cast<int>(batch - base) : static_cast<int>(strlen(base)),
             base);
    appendCommands(file, summary, sizeof summary);
    if (gCommandChain.collectText)
      gCommandChain.joinText(summary, "", false);
    else
      printf("%s\n", summary);
  }
  fclose(file);
  return 0;
}
