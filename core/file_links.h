#pragma once
// Links of any kind (symbolic links, junctions, mount points): what a command that writes or
// deletes must never go through or replace.

// True for a link. A name that is there but cannot be resolved counts as one, so nothing is
// changed on a guess.
bool isLink(const char *name);
// True when the folder is a link or a junction: a reparse point that is a link (Wine shows a
// Linux link to a folder and a mount point alike as reparse points).
bool isFolderLink(const char *name);
// The path the system resolves the name to, every link on the way followed (in the system's
// "\\?\" form); false when the name cannot be opened or its resolved name does not convert
// exactly or fit.
bool resolvedPath(const char *name, char *out, int size);
