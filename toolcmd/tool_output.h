#pragma once
// The open output file of the file-tool writers (MD5 lists, snapfile targets, generated
// source, line-end copies of unwrapped text); standard output while none is open.
#include <cstdio>

extern FILE *gToolOutput;

FILE *toolOutput();
