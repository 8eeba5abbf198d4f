#pragma once
// The external programs of the file-tool commands: found on PATH or beside this program,
// never in the current folder first, checked for their versions, and run through the
// system's command processor.

// Tool paths remembered by the probes; empty until a probe found the program.
extern char gXcopyPath[4106];
extern char gZipPath[4106];
extern char gUnzipPath[4106];

// The full path of a program on PATH or beside this program (a shared buffer), or null.
const char *findProgram(const char *name);
// The number of programs found for the name with each extension of PATHEXT.
int findInPathExt(const char *name, bool quiet);
// Runs a command line through the command processor: its exit code, or -1 when it
// could not be started.
int runShellCommand(const char *command);
// 0 when the program is there and usable; the probes' output goes to the temporary file.
int probeXcopy(const char *tempName, const char *word);
int probeZip(const char *tempName);
int probeUnzip(const char *tempName);
