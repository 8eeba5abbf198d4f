#include "view/syntax_builtin.h"

int syntaxTypeOf(const char *, const char *) { return 0; }
