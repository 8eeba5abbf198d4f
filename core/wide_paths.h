#pragma once
// Names between Windows and the library. Windows gives names in their wide form; the library
// holds them as text of the code page of the file functions. A wide name is converted exactly
// or refused: best-fit mapping would turn "Ωmega.txt" into "Omega.txt", another file. Paths go
// back to the wide file functions, in their long form ("\\?\") when they are too long for the
// plain one, so that a tree deeper than 260 characters is reached as a whole.
#include <windows.h>

#include <sys/stat.h>

#include <cstdio>

// The code page of the file functions' text: the ANSI one, or the OEM one after
// SetFileApisToOEM.
UINT fileCodePage();

// Converts `units` wide characters (-1: the whole NUL-terminated text) into `out` of
// `size` bytes, terminated. Answers the length; -1 when a character has no exact form in the
// code page (nothing is mapped to a look-alike), -2 when the text does not fit.
int wideToNameExact(const wchar_t *wide, int units, char *out, int size);
// A wide name for a message, never a look-alike: printable ASCII stays, every other character
// becomes "<U+XXXX>". Cut to fit `size`.
void escapeWideName(const wchar_t *wide, int units, char *out, int size);

// The wide form of a path of the code page for the wide file functions. Paths too long for
// the plain form get the long-path prefix ("\\?\" or "\\?\UNC\") on their full form.
struct WidePath {
  wchar_t *text;  // null when the path is not valid text of the code page
  bool isLong;    // the long form: runtime functions that test names refuse it
  explicit WidePath(const char *path);
  ~WidePath();
  WidePath(const WidePath &) = delete;
  WidePath &operator=(const WidePath &) = delete;

 private:
  wchar_t shortText[MAX_PATH + 1];
};

// The file functions of the library, by a path of the code page through the wide calls. A
// path that is not valid text of the code page fails as a call with ERROR_INVALID_NAME does.
FILE *openFile(const char *path, const char *mode);
HANDLE openFileHandle(const char *path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
DWORD pathAttributes(const char *path);  // INVALID_FILE_ATTRIBUTES on failure
// The runtime's status of a path, or one made alike from the path's attributes where only the
// long form reaches it; 0, or -1.
int statPath(const char *path, struct _stat64 *info);
bool pathAttributeData(const char *path, WIN32_FILE_ATTRIBUTE_DATA *data);
bool setPathAttributes(const char *path, DWORD attributes);
bool createFolder(const char *path);
bool removeFolder(const char *path);
bool deleteFile(const char *path);
bool movePath(const char *from, const char *to, DWORD flags);
