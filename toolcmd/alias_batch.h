#pragma once
// The alias summary (code 20): one line per alias batch file, "name<TAB>= command , command".

// 0 when the first line could be read (an alias batch sets *isAliasBatch), else 1.
int printAliasBatch(const char *name, bool *isAliasBatch);
