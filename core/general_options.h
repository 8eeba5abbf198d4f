#pragma once
// The library's general options ("-quiet", "-arc", "-since", "-memlimit=" ...): the option
// ladder, the library flags and values it sets, and the memory limit.
#include <cstdint>

extern uint8_t gNamesFromStdin;    // "-i": the walk takes its names from standard input
extern uint8_t gQuoteNames;        // "-quot"
extern uint8_t gConsoleCharConv;   // ANSI to OEM conversion of console output ("-nocconv" off)
extern uint8_t gForceCharConv;     // "-cconv": convert even without a console
extern uint8_t gIncRef;            // "-incref"
extern uint8_t gWait;              // "-wait"
extern uint8_t gExtendedErrors;    // "-exterr", "-detail"
extern int32_t gKeepStaleDays;     // age in days above which a file counts as stale
extern char *gSinceDir;            // reference folder of "-sincedir" and its kin (owned)
extern int32_t gSinceMode;         // bit 0 added, bit 1 differing files of the reference folder
extern uint8_t gIgnoreTime;        // "-ignoretime"
extern uint8_t gIgnore3600;        // write times one hour apart count as equal for stale files
extern int64_t gMemLimit;          // bytes; bounds the content cache and whole loads
extern uint8_t gSelfTest;          // "-stest": folder tests answer from the name alone
extern uint8_t gCoiTrace;          // "-coi": item traces on the console
extern int32_t gTraceSel;          // bit 1: trace the folder and file mask decisions; bit 2 files

// 0, or 9 once an option or parameter error was reported while a host is installed (the
// console ends the process instead). The parameter parser clears it for every text.
extern int32_t gOptionError;

// Ends a failed command line: with a host installed it answers 9 (and sets gOptionError), so
// that a GUI goes on; without one the process ends with exit code 9.
int parameterFailure();

// True when tokens[*index] is a general option; an option with an argument moves *index to
// it. secondRecord writes gOptionsDefault instead of gOptions (a few options are fixed to one).
bool processGeneralOption(char **tokens, int count, int *index, bool secondRecord);

// Sets gMemLimit to the MiB value in bytes and the archive readers' load limit with it;
// below 10,000,000 bytes the value is refused (9) and the old limit stays.
int setMemLimit(int64_t mib);
void setThreadPriority(int priority);
int currentProcessId();
// Frees the reference folder at library shutdown.
void releaseGeneralOptions();
