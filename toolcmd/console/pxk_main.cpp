// The file tool as a console program: a command word, its options and its files. Output goes
// to standard output, messages to standard error; the exit code is 0 when every file was
// handled, 1 when a file failed, and 9 when the command could not run.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "core/console.h"
#include "core/file_helpers.h"
#include "core/library_startup.h"
#include "core/options.h"
#include "core/output_buffer.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/wide_paths.h"
#include "toolcmd/console/pxk_commands.h"
#include "toolcmd/dispatchers.h"
#include "toolcmd/tool_checks.h"

namespace {

void printUsage() {
  printf("usage: pxk command [options] [folder] [masks]\n"
         "       pxk command -help   shows what one command does\n"
         "commands:\n");
  for (const PxkCommand *command = kPxkCommands; command->word; command++) printf("  %s\n", command->usage);
  printf("%s", kPxkGeneralHelp);
}

// What failed or was passed over in a walk, so that nothing is left out in silence.
void printFinalLine() {
  char text[300] = "";
  if (gFailedItems) strcatf(text, sizeof text, ", %d failed", static_cast<int>(gFailedItems));
  if (gOptions.tool.skippedBinaries)
    strcatf(text, sizeof text, ", %d binary skipped", static_cast<int>(gOptions.tool.skippedBinaries));
  if (gOptions.hiddenSkipped)
    strcatf(text, sizeof text, ", %d hidden not taken (-hid takes them)", static_cast<int>(gOptions.hiddenSkipped));
  if (text[0] && !gOptions.quiet) printNote("%s.\n", text + 2);
}

// The arguments as the wide command line gives them, each converted exactly into the code page
// of the file functions: the runtime's own conversion maps a character the code page lacks to
// a look-alike, and "Ωmega.txt" would name "Omega.txt", another file. Null after the line for
// an argument that has no exact form.
char **exactArguments(int *count) {
  wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), count);
  if (!wide) return nullptr;
  char **arguments = static_cast<char **>(calloc(static_cast<size_t>(*count) + 1, sizeof(char *)));
  for (int i = 0; arguments && i < *count; i++) {
    int size = static_cast<int>(wcslen(wide[i])) * 4 + 1;
    arguments[i] = static_cast<char *>(malloc(static_cast<size_t>(size)));
    if (arguments[i] && wideToNameExact(wide[i], -1, arguments[i], size) >= 0) continue;
    char shown[300];
    escapeWideName(wide[i], -1, shown, sizeof shown);
    fprintf(stderr, "error: argument outside the code page, refused: %s\n", shown);
    arguments = nullptr;  // the process ends at once; nothing to free
  }
  LocalFree(wide);
  return arguments;
}

int exitCode(int rc) {
  if (rc >= 9) return 9;
  if (rc || gFailedItems || gErrorCount.load() || gOptions.tool.tooLargeSkipped) return 1;
  return 0;
}

}  // namespace

int main() {
  initConsole();
  int argc = 0;
  char **argv = exactArguments(&argc);
  if (!argv) return 9;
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
    printf("usage: %s\n%s%s", found->usage, found->help, kPxkGeneralHelp);
    return 0;
  }
  PxkCommand command = *found;
  command.word = argv[1];
  startRateClock();
  int rc = command.run(command, argc - 2, argv + 2);
  if (command.code) printFinalLine();
  rc = exitCode(rc);
  shutdownToolLibrary();
  fflush(stdout);
  endRunIfOutputFailed();
  return rc;
}
