#pragma once
// The run command (code 11): a command template with name tokens ("#file", "$qbase" ...)
// expanded per item and run through the command processor, and the same token expansion
// for the per-file output names of "-to".
#include <cstdint>

class Coi;

// Token kinds; -1 when the text at a marker is no token.
enum { kTokenPath, kTokenFile, kTokenPureFile, kTokenRelFile, kTokenBase, kTokenExt, kTokenSince, kTokenText };

// The kind of the token at a '#' or '$', its length with the marker, and whether its word is
// a quoted one and whether it is a text token.
int parseNameToken(const char *at, int *length, bool *quoted, bool *textToken);
bool hasFileToken(const char *text);
bool hasTextToken(const char *text);
bool isQuoteChar(unsigned char c);
const char *skipLeadingBackslash(const char *text);
// Expands the pattern for the item into out (4,096 bytes): 0 a token was replaced, 1 the
// pattern held none, 9 failure. The label is not read.
int replaceSinceTokens(char *out, Coi *item, const char *pattern, const char *label);

int runCommandOnFile(Coi *item, const char *outName, int depth, int *files, int *dirs, int64_t *bytes);
int runCommandOnDir(Coi *item, int depth, int *files, int *dirs, int64_t *bytes);
// Runs nothing and answers 9 (the run command's dry test).
int runTestStub(const char *command);
