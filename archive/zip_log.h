#pragma once
// The archive readers' log sink: lines go to the host's callback (kind 7 note, 8 warning, 9 error).

typedef void (*ZipLogCallback)(int kind, const char *text);

extern ZipLogCallback gZipLogCallback;
void setZipLogCallback(ZipLogCallback callback);
int zipLog(int level, const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
