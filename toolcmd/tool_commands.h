#pragma once
// The per-item handlers of the file-tool commands that the dispatchers call by command code.
#include "toolcmd/alias_batch.h"
#include "toolcmd/archive_backup.h"
#include "toolcmd/delete_command.h"
#include "toolcmd/dependency_scan.h"
#include "toolcmd/find_command.h"
#include "toolcmd/hex_dump.h"
#include "toolcmd/line_end_copy.h"
#include "toolcmd/list_command.h"
#include "toolcmd/md5_commands.h"
#include "toolcmd/name_fix.h"
#include "toolcmd/replace_commands.h"
#include "toolcmd/run_command.h"
#include "toolcmd/tab_commands.h"
#include "toolcmd/text_filter.h"
#include "toolcmd/version_search.h"

class Coi;

// Code 3: the installed item hook (9 without one). Code 2 is the snapfile writer.
int callItemHook(Coi *item);

