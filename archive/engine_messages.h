/*
 * Of these functions zipPrintMessage alone produces output; the other three return fixed results
 * and leave the engine state untouched.
 */
#pragma once
// The engine's default message, input and password functions.
#include <cstdint>

struct UnzipState;

int zipPrintMessage(UnzipState *state, const char *text, uint32_t length, int flags);
int zipNullMessage(UnzipState *state, const char *text, uint32_t length, int flags);
int zipNoInput(UnzipState *state, char *buffer, int *size, int flags);
int zipNoPassword(UnzipState *state, int *retries, char *buffer, int size, const char *zipName,
                  const char *entryName);
