#pragma once
// The program's message loop and the one dispatch step it shares with the loops that wait for
// a load: the Find dialog gets the first look, then keys are translated (keypad digits stay
// untranslated while user commands are bound to them) and the message is dispatched.
#include <windows.h>

void dispatchWindowMessage(MSG *message);
// Every message waiting in the queue.
void dispatchPendingMessages();
// Until the quit message; answers its value.
int runMessageLoop();
