#pragma once
// What the view layer needs of the interaction layer before that layer is built: the
// modifier flags of the current message. The View members it owns are declared in view.h
// and stand in interaction_hooks.cpp until the message handler and commands arrive.
#include <cstdint>

extern uint8_t gShiftDown, gCtrlDown, gAltDown;
