#pragma once
// The error printer of the file-tool write paths: an error, and with "-exterr" the system's
// error texts for the failed operation ("fseek", "fwrite").
int printToolError(const char *operation, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
