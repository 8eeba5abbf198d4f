#pragma once
// Built-in syntax colouring: file types recognised when a text block is indexed.

// The attribute byte bits 0..6 of a text block from its name and first text line (or null).
int syntaxTypeOf(const char *name, const char *firstLine);
