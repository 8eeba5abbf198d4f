#pragma once
// The program's stop after its message loop (or after a start-up that ended early), in a
// fixed order: what the views keep is saved, the views go, then the store, the pictures and
// the display objects, the file-tool library and the configuration.

// The remaining command line, owned until the stop.
void setCommandLineCopy(char *copy);
// oleReady: OLE was initialised and is uninitialised last.
void stopProgram(bool oleReady);
