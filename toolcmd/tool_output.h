#pragma once
// The open output file of the file-tool writers (MD5 lists, snapfile targets, generated
// source, unwrapped text), standard output while none is open; and the file headers that
// the commands print before a file's lines.
#include <cstdio>

extern FILE *gToolOutput;

FILE *toolOutput();

// ":file name" into the chain text with attributes 'f', extra characters longer than the text.
void addChainFileHeader(const char *name, int extraAttributes);
// "name :" on the console in the file colour.
void printConsoleFileHeader(const char *name);
// Appends a file by its name (and its walk's root, or null) to the chain's output files.
void addChainOutFileName(const char *name, const char *root);
