#pragma once
// The commands of the console program: the tree commands, which walk the files and folders
// named after their own options with a command code of the dispatchers, and the commands on
// single files and texts. Each takes the arguments behind its command word and answers 0,
// 1 when a file failed, or 9 when the command could not run.

// A command that changes files takes no current folder by default (kNamesNeeded); one that
// rewrites them leaves folder links unentered (kLinksLeft), while the delete removes links
// itself.
enum { kNamesNeeded = 1, kLinksLeft = 2 };

struct PxkCommand {
  const char *word;
  int code;  // the walk's command code; 0 for the commands that do not walk
  int flags;
  int (*run)(const PxkCommand &command, int count, char **arguments);
  const char *usage;
  const char *help;  // what the command does, in lines of two blanks' indent
};

// The entry of the word (also "freezeto=folder"), or null.
const PxkCommand *findPxkCommand(const char *word);
// Every command, ended by an entry with a null word.
extern const PxkCommand kPxkCommands[];
// Masks, general options, tokens and exit codes, shared by every command.
extern const char kPxkGeneralHelp[];
