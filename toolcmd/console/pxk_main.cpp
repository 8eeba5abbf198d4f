// The file tool as a console program: a command word, its options and its files, run
// through the library's dispatchers. It knows the replace command.
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/library_startup.h"
#include "toolcmd/replace_command_line.h"

int main(int argc, char **argv) {
  initConsole();
  int rc = 9;
  if (argc >= 2 && !strcmp(argv[1], "replace"))
    rc = runReplaceCommand(argc - 2, argv + 2);
  else
    fprintf(stderr, "usage: pxk replace [-yes] [-sim] [-case] -bylist patterns.txt file [-to target]\n");
  shutdownToolLibrary();
  return rc;
}
