#pragma once
// The load command of the views (View::openZipFile, View::loadTexts, View::clearTexts, in
// load_commands.cpp) and what it shares with the start-up load: the preparation of the load
// callbacks and the "-dir" parameter text of a folder with the configured filters.
#include <windows.h>

#include "view/view_hooks.h"

struct TextSet;
struct View;

const int kLoadPathUsed = 542;     // a load command uses at most 541 characters of a path
const int kFilteredDirTextSize = 1991;

// The load target and the callbacks of a load that replaces the set's texts; the stop
// request of the last load is cleared.
void prepareLoad(TextSet *target);
// The file filter (settings 140 and 142) or the sub-folder filter (143 and 145) is in use.
bool loadFiltersInUse();
// The folder (a path, a URL, or "." when empty; a pair of enclosing double quotes is taken
// off) with the folder masks, "-file" and the file masks of the filters in use, as
// "-dir" parameter text for the library's parser; the filters are logged. 0, or 9 after a
// logged refusal: a double quote inside the folder could end its quotes and add options.
int filteredDirParameters(const char *folder, char *out, int size);
// The sub-folder filter in the library's folder-mask syntax: every word that does not begin
// with "!" gets a "*" in front. 0, or 9 when a word does not fit into size - 10.
int subDirMaskToFileSet(const char *rawMask, char *out, int size);
// With setting 266 "loadrelnames": the current folder becomes "." and a path inside it
// loses the folder and its backslash.
void relativeToCwd(char *path, int size);
// Ends a load into the set: its texts finished, the statistics reported, the tool caches
// cleared.
void finishLoad(TextSet *target);
// The open-file dialog of the view's window; the chosen path (shared buffer) or null.
const char *chooseFile(View *view, const char *title);
// The folder dialog of the view's window, starting in the current folder; the chosen folder
// (shared buffer, shortened as relativeToCwd does) or null.
const char *chooseFolder(View *view, const char *title);
// Odd load modes (the append entries of the load menu) append to the loaded texts; over no
// texts or the intro text they replace it.
bool appendsToTexts(View *view, int mode);
// The steps of a view's load before its content comes in: busy mode, the view's texts
// cleared (or, appending, kept) and the load callbacks installed. False when the view
// cannot load now (editing, or other views still busy).
bool beginViewLoad(View *view, bool append, int *blocksBefore);
// The steps after it: the set finished, the view placed at the start (appending: just before
// the new texts) and repainted; "what" names the load in the message when nothing came in.
void endViewLoad(View *view, bool append, int blocksBefore, const char *what);
// The clipboard loads are View::loadClipboard and View::loadFromClipList, in
// load_commands_clipboard.cpp.
// The system's save-file dialog preset with a name; false when none was chosen.
bool chooseSaveFile(HWND owner, const char *title, const char *preset, char *path, int size);
