#pragma once
// The load that the command line asks for at start, into the program's text store, shown in
// the first view.
struct StartRequest;
struct View;

// 0 when the program goes on (also after a stop that kept what was loaded); otherwise the
// program's exit code after a box told why: 9 wrong parameters or a failed load, 1 stopped
// before anything was loaded.
int runStartupLoad(View *view, const StartRequest &request, const char *rest);
