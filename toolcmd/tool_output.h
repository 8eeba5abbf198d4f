#pragma once
// The open output file of the file-tool writers (MD5 lists, snapfile targets, generated
// source, unwrapped text), standard output while none is open; and the file headers that
// the commands print before a file's lines.
#include <cstdio>

extern FILE *gToolOutput;

FILE *toolOutput();

// Opens the tool output on a file through a rewrite, so an old file of that name stays whole
// until the new one is complete ("-" keeps standard output); 0, or 9 after its line.
int openToolOutputFile(const char *name);
// Closes the tool output and puts the file in place; rc, or 9 when it could not be written.
int closeToolOutputFile(int rc);
// True for the open output file and its temporary file: a walk never takes them as input.
bool isOwnOutput(const char *name);

// ":file name" into the chain text with attributes 'f', extra characters longer than the text.
void addChainFileHeader(const char *name, int extraAttributes);
// "name :" on the console in the file colour.
void printConsoleFileHeader(const char *name);
// Appends a file by its name (and its walk's root, or null) to the chain's output files.
void addChainOutFileName(const char *name, const char *root);
