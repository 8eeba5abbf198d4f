#pragma once
// Every figure names the build it was measured on: the product is the i686 build, and a
// machine that cannot run 32-bit code measures the x86_64 build of the same sources.
inline const char *benchBuild() { return sizeof(void *) == 8 ? "x86_64 build" : "i686 build"; }
