#pragma once
// Small files read whole, and reader threads that read them ahead of a walk: while the walk
// handles one file, the next ones are opened and read, so that the file system's time runs
// beside the work instead of adding to it.
#include <cstdint>

// Plain files up to this size are read whole. Larger ones are read in windows: a whole buffer
// of that size would come fresh from the system for every file, which costs more than the
// reads it saves.
const int64_t kHeldFileLimit = 256 << 10;
// Zero bytes after a whole content, which every whole content carries.
const int kHeldFileTail = 104;

// The file read with one open and one read into a fresh buffer with the zero tail; null when
// it cannot be read or has grown past the size it was listed with. A size of -1 takes the
// file's size when opened, and reads it only up to kHeldFileLimit.
char *readWholeFile(const char *path, int64_t size, int64_t *got);

class Coi;
// A small plain file becomes the item's content, read with one open and one read (or taken
// from the read-ahead), so that the binary test and the line reader work from memory instead
// of opening the file twice and reading it in small windows. Anything unusual (a failed open,
// a file that changed its size since it was listed) leaves the file to the normal road.
void holdWholeFile(Coi *item);

// Holds a small plain file whole for a scope, and drops only the content it took itself.
class WholeFileHold {
 public:
  explicit WholeFileHold(Coi *item);
  ~WholeFileHold();
  WholeFileHold(const WholeFileHold &) = delete;
  WholeFileHold &operator=(const WholeFileHold &) = delete;
  bool held() const { return took; }

 private:
  Coi *item;
  bool took;
};

// Read-ahead serves the thread that opened a session while it is open; sessions nest and only
// the outermost one counts.
struct ReadAheadSession {
  explicit ReadAheadSession(bool wanted);
  ~ReadAheadSession();
  bool opened;
};

// A folder listing offers each batch of entries it reads, in listing order, between these two
// calls; only small plain files the walk would take are read ahead.
bool readAheadOpen();
void beginReadAheadBatch();
void offerReadAhead(const char *folder, const char *name, uint32_t attributes, int64_t size);

// A file named by a list, offered after those already offered, in the order the caller takes
// them (with a size of -1): it is read when small.
void offerListedFile(const char *path);

// The file's content as the read-ahead read it (the caller owns it), or null when it was not
// read ahead: the caller reads it itself. Offered files the walk passed over are dropped.
char *takeReadAhead(const char *path, int64_t size, int64_t *got);
// True while the readers have offered files still to read.
bool readAheadBusy();
