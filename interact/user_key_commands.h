#pragma once
// The user commands of the configuration that keys run ("on key ctrl+f9" and its lines): find,
// path, view, load, reload, clip and run, with the variables $clipline, $absfile, $line and
// $word.
class View;

const int kUserCommandLineSize = 2048;

// Runs the command bound to the key with the modifiers held now. True when one is bound and
// user keys are on, also when a line of it failed: the status line then says why.
bool runBoundUserCommand(View *view, const char *keyName);

// The command line that "run" hands to the system: each word of the text one argument, a
// variable's value whole within its word, every argument quoted the way the program's start-up
// code splits it again. 0, or 5 with *error naming the fault.
int buildRunCommandLine(View *view, const char *text, char *out, int size, const char **error);

// Appends one argument, behind a blank unless the line is empty, quoted where needed; false
// when it does not fit.
bool appendArgument(char *line, int size, const char *argument);
