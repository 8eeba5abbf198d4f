#pragma once
// The FTP client: anonymous login, image type, passive data connections, LIST in the unix
// layout, RETR; and the kvt extension when the greeting announces it (a listing with text
// and binary marks on the control connection, and block transfers there with size, time and
// an MD5 digest).
#include <cstdint>

#include "net/tcp_layer.h"

class Coi;
struct CoiTable;
struct PXKMD5;

enum {
  kFtpHostSize = 300,
  kFtpReplySize = 1000,
  kFtpReplyRoom = 900,
  kKvtMetaLimit = 512,
  kFtpNameLimit = 499
};
static const int64_t kKvtSizeLimit = 500000000;

// The password of the anonymous login (a setting; this is its default).
extern char gFtpPassword[100];
void setFtpPassword(const char *text);
// kvt downloads in one piece (the viewer option "-bulk") rather than in requested blocks.
extern uint8_t gKvtBulkMode;
void setKvtBulkMode(uint8_t on);

struct FtpClient : TcpCore {
  TcpCon *control;
  TcpCon *data;
  char *pasvReply;
  char host[kFtpHostSize];
  char parsed[kFtpHostSize];  // the last parsed URL after its scheme; path points into it
  int32_t port;
  const char *path;
  char reply[kFtpReplySize];
  char marked[kFtpReplySize];  // the first line of the last reply that holds a '(', or empty
  uint8_t loggedIn;
  uint8_t kvtMode;
  int32_t kvtVersion;
  char *loginHost;
  char *dlName;
  uint8_t blockMode;  // the file comes in requested blocks (kvt 102 and later, not bulk)
  int32_t blockCount;
  int64_t dlTime;
  int64_t dlTotal;  // kvt: the file's size; plain: the size the reply to RETR announced, or -1
  int64_t dlRemaining;
  int64_t dlRequested;  // bytes asked for by SREAD and not read yet
  uint8_t dlFailed;     // a read failed: the session is out of step and ends with the close
  uint8_t dlDigest[16];
  PXKMD5 *dlMd5;
  char failure[160];  // what the last open that answered 10 found

  explicit FtpClient(const char *poolName);
  ~FtpClient();

  void reset();
  int parseUrl(const char *url);
  char *readLine(char *buffer, int size);
  int sendLine(const char *text);
  // One reply: "ddd-" opens one that only a line of the same code and a blank closes, every
  // line between belongs to it. Its code; 0 when the connection gave no line, -1 after a
  // malformed or too long reply (said). The last line stays in reply.
  int readReply();
  int login(const char *toHost, int toPort);
  int ensureLogin(const char *toHost, int toPort) { return loggedIn ? 0 : login(toHost, toPort); }
  void logout();
  int openPassive(TcpCon **out);
  // The entries of a folder as child items of the folder URL into the table.
  int list(const char *listPath, CoiTable *table, const char *dirUrl);
  // 0, 9, or 10 for a transport failure, which failure describes (the caller may log in
  // again and retry). A path without a file name is refused before anything is sent.
  int openFile(const char *filePath, const char *mode);
  // The count, 0 at the end, -1 on a failure (reported).
  int read(char *destination, int size);
  // 0, or 9 when the download failed: a kvt digest mismatch, bytes left over in bulk mode, or
  // a plain transfer that the server did not confirm.
  int closeFile();
  int readSkipReply(TcpCon *con);
  int readInt32(TcpCon *con, uint32_t *value, const char *label);
  int sendInt32(TcpCon *con, uint32_t value, const char *label);
  static int64_t takeInt64(const uint8_t *buffer, int *cursor);
  int readInt64(TcpCon *con, int64_t *value, const char *label);
  int sendInt64(TcpCon *con, int64_t value, const char *label);

 private:
  char *replyLine(bool *said);
  int kvtReplyLine(TcpCon *con, const char *where);
  int refuseReply(int code, const char *what);
  // Describes a transport failure in failure; 10.
  int transportFailure(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  // The lines of a listing from the source as children of the folder URL. A name is taken as
  // it came or skipped with a warning: a line too long for the name field, a name with a
  // control character, or with a line break (a line that ends in LF alone where the others
  // end in CR LF). 0 at the end ("226 " on the control connection, or the end of the data),
  // 1 when the source failed, 9 when a child could not be added.
  int readListing(TcpCon *source, CoiTable *table, const char *dirUrl);
  int openKvt(const char *filePath);
  int readDownload(char *destination, int size);
  void readAway();
  void endDownload();
};

// Splits a listing line (unix or kvt form) into a child of the folder URL; 0 when it was
// added, 1 when skipped, 9 on a failure.
int parseListingLine(const char *line, CoiTable *table, const char *dirUrl);
