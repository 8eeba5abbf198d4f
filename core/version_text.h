#pragma once
// The version banner and the host's print hook.

const char *programVersionText();
void setVersionSuffix(const char *text);
void clearVersionSuffix();
// The text is not copied; it must outlive its use.
void setVersionOverride(const char *text);
int hostPrintf(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));
void libraryPostLoadHook();
