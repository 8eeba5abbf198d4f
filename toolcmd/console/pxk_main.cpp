// The file tool as a console program: a command word, its options and its files. Output goes
// to standard output, messages to standard error; the exit code is 0 when every file was
// handled, 1 when a file failed, and 9 when the command could not run.
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/file_helpers.h"
#include "core/library_startup.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "toolcmd/console/pxk_commands.h"
#include "toolcmd/dispatchers.h"
#include "toolcmd/tool_checks.h"

namespace {

void printUsage() {
  printf("usage: pxk command [options] [folder] [masks]\n"
         "       pxk command -help   shows the usage of one command\n"
         "commands:\n");
  for (const PxkCommand *command = kPxkCommands; command->word; command++) printf("  %s\n", command->usage);
  printf("general options (any command): -quiet -verbose -sim -yes -case -to pattern -tofile name\n"
         "  -since date -before date -text -bin -withdirs -norec -memlimit=n ...\n"
         "exit code: 0 done, 1 a file failed, 9 the command could not run.\n");
}

int exitCode(int rc) {
  if (rc >= 9) return 9;
  if (rc || gFailedItems || gErrorCount.load() || gOptions.tool.tooLargeSkipped) return 1;
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  initConsole();
  if (argc < 2 || isHelpOption(argv[1])) {
    printUsage();
    return argc < 2 ? 9 : 0;
  }
  const PxkCommand *found = findPxkCommand(argv[1]);
  if (!found) {
    fprintf(stderr, "unknown command: %s - type \"pxk\" for the list of commands.\n", argv[1]);
    return 9;
  }
  if (argc == 3 && isHelpOption(argv[2])) {
    printf("usage: %s\n", found->usage);
    return 0;
  }
  PxkCommand command = *found;
  command.word = argv[1];
  startRateClock();
  int rc = exitCode(command.run(command, argc - 2, argv + 2));
  shutdownToolLibrary();
  fflush(stdout);
  endRunIfOutputFailed();
  return rc;
}
