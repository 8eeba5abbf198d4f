#pragma once
// The file-name fixer (code 16): blanks to '_', or in lower-case mode only lower-case
// letters, digits and dots; renames only with "-yes".

// 0, or 1 when the rename fails.
int fixFileName(const char *name);
