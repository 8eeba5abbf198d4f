/*
 * Hands an item to the installed hook, or returns 9.
 */
#include "toolcmd/tool_commands.h"

#include "core/host_callbacks.h"

int callItemHook(Coi *item) { return gItemHook ? gItemHook(item) : 9; }
