#pragma once
// What the user changed in a run is saved when the program ends and when the Windows session
// ends: the settings into the configuration file, the bookmarks into their set.
struct View;

// attended: the user sees the program close and is told, in a box, what could not be saved;
// otherwise (the session ends) nobody is asked and failures go to the log. 0, or 9 when
// something was not saved.
int saveSession(View *view, bool attended);
// At the end of the Windows session, once.
void saveAtSessionEnd();
// Whether the session was saved already, so that the stop after the message loop does not
// save it again.
bool sessionSaved();
