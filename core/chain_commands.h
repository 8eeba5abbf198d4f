#pragma once
// Recognition of chained file-tool commands ("+" and a command word) in a parameter list:
// they end the parameters of the command before them and decide what it collects.

// The input kind (0 none, 1 file names, 2 text, 3 both) of a "+command" token; answers the
// row of the command table, or -1 .. -5 for the pseudo commands +ftt, +files, +ttf, +text
// and +then, or 0 (kind 0) for anything else.
int chainCommandType(const char *token, int *kind);
// The kind of the first chain command from index on (0 none or "-nochain"); its word
// without the '+' and whether it is a pseudo command.
int findNextChainCommand(int index, char **tokens, int count, const char **name, bool *pseudo);
// True when the token at index starts a chain; sets the collect flags of the chain and
// stores where the chained command begins. An unknown or missing command is a parameter
// error (parameterFailure).
bool followChain(const char *command, char **tokens, int count, int index, int *endIndex, bool longSyntax);
