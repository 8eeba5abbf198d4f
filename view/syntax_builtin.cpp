#include "view/syntax_builtin.h"

#include "view/view.h"

int syntaxTypeOf(const char *, const char *) { return 0; }

// The built-in colouring rules are not built yet: lines keep the codes they have.
void View::highlightLine(int, const char *, char *, int, Language *) {}
