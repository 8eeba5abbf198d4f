#pragma once
// Which reader an archive goes to is decided by the ending of its name alone.

// Sets each flag when the name ends (case-sensitively) in one of its endings: tar ".tar",
// ".tgz", ".tar.gz", ".tar.bz2", ".tbz2"; gzip ".gz", ".tgz"; bzip2 ".bz2", ".tbz2".
void archiveKind(const char *name, bool *tar, bool *gzip, bool *bzip2);
// True for every name that the tar reader takes (tar, gzip or bzip2).
bool isTarFamilyName(const char *name);
