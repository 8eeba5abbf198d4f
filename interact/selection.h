#pragma once
// What the selection, copy and jump code shares about a view's lines.
struct View;

#include "view/interaction_state.h"

// A display line with its TABs expanded into the view's selection buffer; its length. A line
// of a single blank counts as empty.
int expandSelectLine(View *view, int line);
