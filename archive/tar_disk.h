#pragma once
// Helpers for extracting tar archives to disk. None of them touches a path that climbs out
// of the current folder: a ".." part, a leading separator or a drive or stream colon.
#include <cstdint>

struct TarAttributes {
  TarAttributes *next;
  char *name;
  int32_t mode;
  int64_t time;
};

// True when the path stays below the current folder.
bool isSafeTarPath(const char *path);
// The name itself, or with ".tar", ".tar.gz", ".taz" or ".tgz", whichever exists first (in a
// static buffer); null when none does.
const char *findTarArchiveName(const char *name);
// Reports on the error stream every name that was tried; answers 9.
int reportTarNotFound(const char *name);
// "YYYY/MM/DD hh:mm:ss" of the local time, in a static buffer.
const char *formatTarTime(int64_t time);
// Sets the file's last-write time; 0, or -1 on failure.
int setTarFileTime(const char *fileName, int64_t time);
void pushTarAttributes(TarAttributes **list, const char *name, int32_t mode, int64_t time);
// Gives every recorded file its time and mode, then empties the list.
void restoreTarAttributes(TarAttributes **list);
// '*' takes one or more characters up to the first occurrence of the pattern's next
// character; '/' matches '/' or '\'; 1 match, 0 no match.
int tarNameMatch(const char *text, const char *pattern);
// Creates the folder and its parents; 1 on success, 0 on failure or an unsafe path.
int makeTarDirs(const char *path);
// 1 when no names are given or one of names[first .. first+count-1] matches.
int tarNameSelected(int first, int count, const char *const *names, const char *name);
