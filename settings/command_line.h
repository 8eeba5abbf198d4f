#pragma once
// The program's leading options, the configuration parse, TARN_CONFIG and the viewer options,
// in this order, so that each source overrides the one before.
struct ConfigFile;

// 0 with the cursor on the first token that is no option (or at the end); 9 after the box
// for a misplaced -linux or -conf, which ends the start.
int parseCommandLine(ConfigFile *config, const char **cursor);
// After a reload of the configuration: the options of the command line apply again (except
// -conf and -book, which name files the session may have changed since).
void reapplyCommandLineOptions();
