/*
 * Locates external programs and tries them out. A probe finds its program, stores the path in a
 * global, runs it through runShellCommand with its output sent to a temporary file, and then reads
 * that file for a version line or a word. Zip and unzip share probeVersion, driven by a rule each;
 * xcopy is judged by its help text.
 */
#include "toolcmd/tool_probes.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file_helpers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tree_walker.h"

char gXcopyPath[4106];
char gZipPath[4106];
char gUnzipPath[4106];

namespace {

struct VersionRule {
  const char *program;
  const char *linePrefix;
  const char *missingText;
  const char *failureText;
  int major;     // this major version and above are accepted,
  int minMinor;  // and the one below it from a minor version above this
  char *path;
};

// Accepts 3.0 and above, and 2.31 but not 2.30.
VersionRule kZipRule = {"zip.exe", "This is Zip ", "no zip.exe found within PATH.\n",
                        "ZIP RC: %d - %s probably too old\n", 3, 30, gZipPath};
VersionRule kUnzipRule = {"unzip.exe", "UnZip ", "no unzip.exe found within PATH.\n",
                          "UNZIP RC: %d - %s probably too old\n", 6, 51, gUnzipPath};

const char *besideProgram(const char *name) {
  static char found[MAX_PATH + 10];
  char self[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  // A length equal to the buffer size means the path was cut, and its folder would be wrong.
  if (!length || length >= sizeof self) return nullptr;
  char *slash = strrchr(self, '\\');
  if (!slash) return nullptr;
  *slash = 0;
  snprintf(found, sizeof found, "%s\\%s", self, name);
  return fileExists(found, false) ? found : nullptr;
}

// Parses "<prefix>major.minor" into the two numbers; false when the line has no such prefix.
bool parseVersion(const char *line, const char *prefix, int *major, int *minor) {
  if (!startsWith(line, prefix)) return false;
  // "UnZip 5.52" gives 5 and 52; without a dot the minor number is 0. The parts are compared as
  // whole numbers, so 2.4 has minor 4 and ranks below 2.30.
  const char *number = line + strlen(prefix);
  *major = atoi(number);
  const char *dot = strchr(number, '.');
  *minor = dot ? atoi(dot + 1) : 0;
  return true;
}

bool versionAccepted(const VersionRule &rule, int major, int minor) {
  return major >= rule.major || (major == rule.major - 1 && minor > rule.minMinor);
}

// Runs the program with "-v" and checks the version line of its output.
int probeVersion(VersionRule &rule, const char *tempName) {
  const char *found = findProgram(rule.program);
  if (!found) return printError("%s", rule.missingText) + 9;
  // Copied at once because findProgram returns a shared buffer. The size of gZipPath fits both
  // rules, as their path arrays are equally long.
  strcopy(rule.path, found, sizeof gZipPath);
  char command[8400];
  // Input from nul keeps the program from waiting for the keyboard; error output joins the same
  // file.
  snprintf(command, sizeof command, "\"%s\" -v <nul >\"%s\" 2>&1", rule.path, tempName);
  if (gOptions.debug) printf("] %s\n", command);
  int rc = runShellCommand(command);
  if (rc) return printError(rule.failureText, rc, rule.path) + rc;
  FILE *output = fopen(tempName, "r");
  int major = 0, minor = 0;
  if (output) {
    char line[4096];
    // The condition does all the work: reading stops at the first line with the prefix, which also
    // fills the numbers.
    while (fgets(line, sizeof line, output) && !parseVersion(line, rule.linePrefix, &major, &minor)) {
    }
    fclose(output);
  }
  // If the file did not open or held no version line, the numbers are still 0.0, which both rules
  // reject.
  if (versionAccepted(rule, major, minor)) return 0;
  return printError("%s version too old (%d.%d)\n", rule.path, major, minor) + 9;
}

}  // namespace

const char *findProgram(const char *name) {
  const char *found = findInPath(name, true);
  return found ? found : besideProgram(name);
}

int findInPathExt(const char *name, bool quiet) {
  const char *extensions = getenv("PATHEXT");
  // Without PATHEXT the name is tried as it stands, and nothing is printed.
  if (!extensions) return findProgram(name) ? 1 : 0;
  int hits = 0;
  while (*extensions) {
    // For ".COM;.EXE" the length is 4, so the first candidate is the name with that extension. An
    // empty entry or a candidate that does not fit the buffer is skipped.
    int length = static_cast<int>(strcspn(extensions, ";"));
    char candidate[1024];
    int stem = snprintf(candidate, sizeof candidate, "%s", name);
    if (stem + length < static_cast<int>(sizeof candidate) && length > 0) {
      strcopy(candidate + stem, extensions, length + 1);
      changeCase(candidate + stem, 2);
      if (const char *found = findProgram(candidate)) {
        hits++;
        if (!quiet) printf("%s\n", found);
      }
    }
    // Steps over the semicolon only if there is one; after the last extension it lands on the
    // terminator and the loop ends.
    extensions += length + (extensions[length] ? 1 : 0);
  }
  return hits;
}

int runShellCommand(const char *command) {
  const char *shell = getenv("COMSPEC");
  if (!shell || !*shell) shell = "cmd.exe";
  // The quotes, blanks and switches added below take 11 characters, 12 with the terminator.
  size_t size = strlen(shell) + strlen(command) + 16;
  char *line = static_cast<char *>(malloc(size));
  if (!line) return -1;
  // With /s the command processor strips just the outer pair of quotes, so quoted paths inside the
  // command survive.
  snprintf(line, size, "\"%s\" /s /c \"%s\"", shell, command);
  // Text still buffered here would otherwise appear after the output of the child, which inherits
  // the handles.
  fflush(stdout);
  fflush(stderr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process;
  BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
  free(line);
  if (!started) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// Gives 9 without xcopy, its own exit code if that is not 0, and 1 if the help text cannot be read
// or lacks the word.
int probeXcopy(const char *tempName, const char *word) {
  const char *found = findProgram("xcopy.exe");
  if (!found) return 9;
  strcopy(gXcopyPath, found, sizeof gXcopyPath);
  char command[8400];
  snprintf(command, sizeof command, "\"%s\" /? >\"%s\" 2>&1", gXcopyPath, tempName);
  if (gOptions.debug) printf("] %s\n", command);
  if (int rc = runShellCommand(command)) return rc;
  FILE *output = fopen(tempName, "r");
  if (!output) return 1;
  char line[4096];
  bool seen = false;
  while (!seen && fgets(line, sizeof line, output)) seen = strstr(line, word) != nullptr;
  fclose(output);
  return seen ? 0 : 1;
}

int probeZip(const char *tempName) { return probeVersion(kZipRule, tempName); }

int probeUnzip(const char *tempName) { return probeVersion(kUnzipRule, tempName); }
