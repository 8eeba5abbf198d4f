/*
 * Speaks FTP over a control connection and delivers files into the caller's buffer and folder
 * listings into an item table. login opens the session and learns from the greeting whether kvt is
 * on, which decides the path from then on: plain transfers use a fresh data connection from
 * openPassive, kvt ones run on the control connection itself. A download goes through openFile,
 * read and closeFile, with its state in the dl fields. Replies and file bytes must be consumed
 * exactly, since a stream that is out of step can only be ended with logout.
 */
#include "net/ftp_client.h"

#include <io.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/coi.h"
#include "core/coi_table.h"
#include "core/date_parse.h"
#include "core/host_callbacks.h"
#include "core/md5.h"
#include "core/numbers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tables.h"
#include "net/url_parts.h"

char gFtpPassword[100] = "pxk161@";
uint8_t gKvtBulkMode = 0;

void setFtpPassword(const char *text) { strcopy(gFtpPassword, text, sizeof gFtpPassword); }

void setKvtBulkMode(uint8_t on) { gKvtBulkMode = on; }

FtpClient::FtpClient(const char *poolName) : TcpCore(poolName) { reset(); }

FtpClient::~FtpClient() {
  // The destructor does not close connections: the owner must have called logout before, as reset
  // below merely forgets the pointers.
  if (control) printError("ftp: unclosed control connection, %p", static_cast<void *>(control));
  free(pasvReply);
  free(loginHost);
  free(dlName);
  delete dlMd5;
  reset();
}

// Overwrites pointers without freeing or closing what they held, so it fits only a new object or
// one whose memory was just released. dlName and dlMd5 must be null before endDownload, which
// frees them.
void FtpClient::reset() {
  control = data = nullptr;
  pasvReply = nullptr;
  host[0] = parsed[0] = reply[0] = marked[0] = failure[0] = 0;
  path = nullptr;
  port = 21;
  loggedIn = kvtMode = 0;
  kvtVersion = 0;
  loginHost = nullptr;
  dlName = nullptr;
  dlMd5 = nullptr;
  endDownload();
}

void FtpClient::endDownload() {
  free(dlName);
  dlName = nullptr;
  delete dlMd5;
  dlMd5 = nullptr;
  blockMode = 0;
  blockCount = 0;
  dlTime = dlTotal = dlRemaining = dlRequested = 0;
  dlFailed = 0;
  memset(dlDigest, 0, sizeof dlDigest);
}

// path ends up pointing into parsed, so the next parseUrl invalidates a path taken from an earlier
// one. The port is 21 when the URL names none.
int FtpClient::parseUrl(const char *url) { return splitUrl(url, "ftp://", 21, parsed, host, &port, &path); }

// A control line is a reply: it must come whole within one wait.
char *FtpClient::readLine(char *buffer, int size) {
  if (!control) return nullptr;
  AnswerDeadline deadline(control);
  return control->readLine(buffer, size);
}

int FtpClient::sendLine(const char *text) { return control ? control->sendLine(text) : 9; }

// A reply line whole into reply: null when the connection ended, a wait failed, or the line
// was too long for reply (then said, *said set).
char *FtpClient::replyLine(bool *said) {
  bool tooLong = false;
  char *line = control->readWholeLine(reply, kFtpReplyRoom, &tooLong);
  *said = tooLong;
  if (tooLong) printError("ftp: reply line longer than %d bytes from %s", kFtpReplyRoom - 10, host);
  // Only the first line with a '(' is kept per reply, because openPassive and openFile look for
  // their numbers there even when reply has moved on to a later line.
  if (line && !marked[0] && strchr(line, '(')) strcopy(marked, line, sizeof marked);
  return line;
}

// Three digits (the first 1 to 5), then a blank, a '-' or the end.
static bool isReplyStart(const char *line) {
  // Short lines are handled by the order of the tests: a terminating zero is no digit, so the
  // chain stops before reading past it. "230 ok", "230-ok" and "230" pass, "2300" does not.
  return line[0] >= '1' && line[0] <= '5' && isdigit(static_cast<unsigned char>(line[1])) &&
         isdigit(static_cast<unsigned char>(line[2])) && (!line[3] || line[3] == ' ' || line[3] == '-');
}

// Reads until the reply is complete. For "230-Welcome", "limit (5)", "230 Done" it answers 230,
// with "230 Done" left in reply and "limit (5)" in marked. One deadline spans all the lines, so a
// server cannot stretch a reply by sending them slowly.
int FtpClient::readReply() {
  reply[0] = marked[0] = 0;
  if (!control) return 0;
  AnswerDeadline deadline(control);
  bool said = false;
  char *line = replyLine(&said);
  if (!line) return said ? -1 : 0;
  if (!isReplyStart(line)) return printError("ftp: wrong reply from %s: %s", host, line) - 1;
  // "ddd-" opens a reply that only "ddd " closes; every line between belongs to it.
  if (line[3] != '-') return atoi(line);
  char code[4];
  strcopy(code, line, sizeof code);
  // The 2 stands for the line end, which readWholeLine has removed from the text.
  int64_t bytes = static_cast<int64_t>(strlen(line)) + 2;
  for (int lines = 1;; lines++) {
    line = replyLine(&said);
    if (!line) return said ? -1 : 0;
    bytes += static_cast<int64_t>(strlen(line)) + 2;
    // Checked before the closing test, so the closing line counts against the limits too. They
    // keep an endless reply from holding the client.
    if (lines >= kAnswerLineLimit || bytes > kAnswerByteLimit)
      return printError("wrong server reply: longer than %d bytes or %d lines", kAnswerByteLimit, kAnswerLineLimit) - 1;
    if (!strncmp(line, code, 3) && line[3] == ' ') return atoi(line);
  }
}

// A reply of 400 or more ends the login with the server's text.
int FtpClient::refuseReply(int code, const char *what) {
  // Only a positive code has a server text to quote. With 0 or -1 nothing is printed here, but the
  // session is closed all the same.
  if (code > 0) printError("ftp: %s refused by the server: %s", what, reply);
  logout();
  return 9;
}

// Opens a new session in the order greeting, user, password if asked for, binary type. Any failure
// closes the connection again, so loggedIn is set only when every step went through and
// ensureLogin can rely on it.
int FtpClient::login(const char *toHost, int toPort) {
  free(loginHost);
  loginHost = nullptr;
  logout();
  // The session's messages name its host.
  if (host != toHost) strcopy(host, toHost, sizeof host);
  if (connect(toHost, toPort, &control)) return printNetError("ftp login failed: %s:%d", toHost, toPort) + 9;
  int code = readReply();
  if (code <= 0) {
    logout();
    return (code ? 0 : printNetError("ftp: wrong server hello: %s", toHost)) + 9;
  }
  if (code >= 400) return refuseReply(code, "connection");
  // Only the last line of the greeting is searched. The 6 skips ". kvt " itself: "220 ready. kvt
  // 102" gives version 102 and turns kvt on, while a version below 100 is printed and the session
  // stays plain.
  if (const char *mark = strstr(reply, ". kvt ")) {
    int version = atoi(mark + 6);
    if (version >= 100) {
      kvtMode = 1;
      kvtVersion = version;
      printf("> server speaks kvt %d. mget, mput enabled.\n", version);
    } else {
      printf("> unexpected kvt info \"%s\"\n", mark);
    }
  }
  if (sendLine("USER anonymous")) return refuseReply(0, "login");
  code = readReply();
  if (code <= 0 || code >= 400) return refuseReply(code, "login");
  // 230: the user name alone was enough.
  if (code != 230) {
    if (control->sendLineFormat("PASS %s", gFtpPassword)) return refuseReply(0, "login");
    code = readReply();
    if (code <= 0) {
      logout();
      return (code ? 0 : printNetError("ftp: wrong login reply: %s", toHost)) + 9;
    }
    if (code >= 400) return refuseReply(code, "login");
  }
  // Without the binary type a server may convert line ends, which would change the bytes and the
  // size of a file.
  if (sendLine("TYPE I")) return refuseReply(0, "binary type");
  code = readReply();
  if (code <= 0 || code >= 400) return refuseReply(code, "binary type");
  loggedIn = 1;
  loginHost = strdup(toHost);
  return 0;
}

// Closes without a farewell to the server. It may be called at any stage, also twice, since null
// connections are passed over and both pointers are cleared.
void FtpClient::logout() {
  if (data) closeConnection(data);
  if (control) closeConnection(control);
  data = control = nullptr;
  loggedIn = 0;
}

// The failure code tells who has to report: 10 (PASV not sent) and 11 (no reply) are left to the
// caller, while a refused or unreadable reply is reported here and answers 12. A failed or aborted
// connect answers 9.
int FtpClient::openPassive(TcpCon **out) {
  *out = nullptr;
  free(pasvReply);
  pasvReply = nullptr;
  if (sendLine("PASV")) return 10;
  int code = readReply();
  if (code <= 0) return code ? 12 : 11;
  // The address may stand on any line of the reply.
  pasvReply = strdup(marked[0] ? marked : reply);
  // A failed strdup leaves pasvReply null, which falls into the same error branch as a reply
  // without a '('.
  const char *open = pasvReply && code < 400 ? strchr(pasvReply, '(') : nullptr;
  int n[6];
  if (!open || sscanf(open + 1, "%d,%d,%d,%d,%d,%d", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5]) != 6)
    return printError("set passive failed: \"%s\"", pasvReply ? pasvReply : reply) + 12;
  char address[32];
  // The masks keep each number in one byte, so the address fits its buffer and the port stays
  // within 16 bits. A reply ending in 19,137 gives port 19 * 256 + 137 = 5001.
  snprintf(address, sizeof address, "%d.%d.%d.%d", n[0] & 255, n[1] & 255, n[2] & 255, n[3] & 255);
  int dataPort = (n[4] & 255) * 256 + (n[5] & 255);
  // The data connection goes to the server of the control connection only, never to an
  // address that a reply names (which would make this client connect anywhere).
  sockaddr_in peer;
  int length = sizeof peer;
  if (getpeername(control->sock, reinterpret_cast<sockaddr *>(&peer), &length) ||
      peer.sin_addr.s_addr != inet_addr(address))
    return printError("set passive failed: data address %s is not the server's", address) + 12;
  // The family and address that getpeername filled in are kept, and just the port is replaced, in
  // network byte order.
  peer.sin_port = htons(static_cast<u_short>(dataPort));
  switch (connectTo(peer, kTracePassive, "connect ftp", out)) {
    case 0: break;
    case kNoSocket: return printError("set passive failed: cannot create socket") + 9;
    case kConnectAborted:
    case 9: return 9;
    default: return printError("set passive failed: cannot establish connection to %s", address) + 9;
  }
  if (verbose) printf("< connected to %s:%u\n", address, dataPort);
  return 0;
}

// Shows a skipped listing line with its control characters as '?'.
static int skipListingLine(const char *why, const char *line) {
  char shown[200];
  strcopy(shown, line, sizeof shown);
  for (char *c = shown; *c; c++)
    if (static_cast<unsigned char>(*c) < 0x20) *c = '?';
  return printWarning("%s in listing, skipping: %s\n", why, shown) + 1;
}

// Works on two copies: split is cut into fields, whole stays intact so that a name with blanks
// survives. In "-rw-r--r-- 1 u g 1234 Jan 5 10:30 my file.txt" field 8 is just "my", but its
// offset in whole gives "my file.txt". The answers 0, 1 and 9 let readListing go on after a skip
// and stop after a failure.
int parseListingLine(const char *line, CoiTable *table, const char *dirUrl) {
  char whole[290], split[290];
  // A name is taken as it is or not at all: one cut or changed would be retrieved as another.
  if (strlen(line) >= sizeof whole) return skipListingLine("line too long for the name field", line);
  strcopy(whole, line, sizeof whole);
  strcopy(split, line, sizeof split);
  const char *fields[15];
  int offsets[15], count = 0;
  // Stopping at 15 fields loses nothing, as the name starts at field 6 or 8 and is read from
  // whole.
  for (char *cursor = split; count < 15;) {
    cursor = skipChars(cursor, " \t\r\n");
    if (!*cursor) break;
    offsets[count] = static_cast<int>(cursor - split);
    fields[count++] = cursor;
    cursor = skipUntilChars(cursor, " \t\r\n");
    if (*cursor) *cursor++ = 0;
  }
  // The unix form has a month name in field 5, the kvt form a time that starts with a digit. A kvt
  // time is one field instead of three, so its name comes two fields earlier.
  bool kvtForm = count > 5 && isdigit(static_cast<unsigned char>(fields[5][0]));
  if (count < (kvtForm ? 7 : 9)) return printWarning("wrong format: %s - skipping\n", line) + 1;
  bool folder = fields[0][0] == 'd';
  // A unix mode such as "-rw-r--r--" has 10 characters, so an 11th is an extra mark. Values other
  // than 'b' and 't' have no effect below.
  char mark = strlen(fields[0]) >= 11 ? fields[0][10] : 0;
  const char *name = whole + offsets[kvtForm ? 6 : 8];
  char timeText[100];
  if (kvtForm)
    strcopy(timeText, fields[5], sizeof timeText);
  else
    snprintf(timeText, sizeof timeText, "%s %s %s", fields[5], fields[6], fields[7]);
  int64_t time = 0, size = strtoll(fields[4], nullptr, 10);
  // Empty files are left out of the table, and so is a size that is no number, which strtoll turns
  // into 0. Folders are kept whatever their size.
  if (!folder && size <= 0) {
    printf("] skip, size=%s: %s\n", fields[4], name);
    return 1;
  }
  for (const char *c = name; *c; c++)
    if (static_cast<unsigned char>(*c) < 0x20) return skipListingLine("control character in a name", line);
  // A name is one part of the folder: never "." or "..", no path or drive of its own.
  if (!strcmp(name, ".") || !strcmp(name, "..") || strpbrk(name, "/\\:"))
    return printWarning("unsafe name in listing, skipping: %s\n", name) + 1;
  char childName[kFtpNameLimit + 1];
  size_t urlLength = strlen(dirUrl);
  const char *separator = urlLength && dirUrl[urlLength - 1] == '/' ? "" : "/";
  // snprintf answers the length it wanted, so a result of 500 or more means the name was cut and
  // the entry must be dropped. Folder "pub/" and name "a.txt" join without a second slash.
  if (snprintf(childName, sizeof childName, "%s%s%s", dirUrl, separator, name) >= static_cast<int>(sizeof childName))
    return printWarning("name too long in listing, skipping: %s\n", name) + 1;
  parseDateTime(timeText, &time);
  Coi *child = new (std::nothrow) Coi(childName, dirUrl);
  if (!child) return printError("out of memory: coi.ctr.1") + 9;
  // setStatFromEntry takes the result of a local directory search, so the listing's values are put
  // in that form, with the other fields zero.
  struct __finddata64_t entry = {};
  entry.attrib = folder ? _A_SUBDIR : 0;
  entry.size = size;
  entry.time_write = time;
  child->setStatFromEntry(entry);
  if (mark == 'b' || mark == 't') child->setBinary(mark == 'b');
  int rc = table->add(child, -1);
  // Runs whether or not add succeeded, so child must not be used after this.
  Coi::destroy(child);
  return rc ? 9 : 0;
}

// Fetches a listing over the data connection, or over control in kvt mode, and has readListing
// turn it into items. Every failure before the listing ends goes through fail, which closes the
// data connection so that none is left for the next request.
int FtpClient::list(const char *listPath, CoiTable *table, const char *dirUrl) {
  if (!listPath || !table || !control) return 9;
  if (!*listPath) listPath = ".";
  if (!dirUrl) dirUrl = "";
  TcpCon *source = control;
  auto fail = [this](int rc) {
    if (data) closeConnection(data);
    data = nullptr;
    return rc;
  };
  if (!kvtMode) {
    // Failures that said nothing yet are said here, once.
    int rc = openPassive(&data);
    if (rc == 10 || rc == 11) printNetError("set passive failed, %d", rc);
    if (rc) return fail(9);
    source = data;
  }
  if (control->sendLineFormat(kvtMode ? "SLST %s\r\n" : "LIST %s\r\n", listPath))
    return fail(printNetError("ftp list failed: %s", listPath) + 9);
  int code = readReply();
  if (code <= 0) return fail((code ? 0 : printNetError("ftp list failed: %s", listPath)) + 9);
  // 150, or 125 from servers whose data connection is open already.
  if (code >= 200) return fail(printError("ftp error: %s", reply) + 9);
  int rc = readListing(source, table, dirUrl);
  if (rc == 9) return fail(9);
  if (rc) return fail(printNetError("ftp list error: %s", listPath) + 9);
  // In kvt mode readListing already consumed the closing "226 " line. Waiting for another reply
  // here would stall.
  if (source == control) return 0;
  fail(0);
  // The plain form still owes a final reply on control, which would otherwise be taken for the
  // answer to the next command. Replies below 200 are passed over, up to a limit.
  for (int replies = 0; replies < kAnswerLineLimit && (code = readReply()) > 0; replies++) {
    if (code >= 400) return printError("ftp list error: %s", reply) + 9;
    if (code >= 200) return 0;
    printNote("%s", reply);
  }
  return (code < 0 ? 0 : printNetError("ftp list error: %s", listPath)) + 9;
}

// Lines ending in LF alone are held in bareLf, because their meaning is known only at the end: if
// a CR LF line turns up they are broken names and skipped, otherwise the server simply uses LF and
// they are parsed then.
int FtpClient::readListing(TcpCon *source, CoiTable *table, const char *dirUrl) {
  char entry[kLineBufferSize];
  StringTable bareLf;
  bool crlf = false, inPiece = false;
  // rc starts as a failure and becomes 0 only when a proper end was seen, so a connection that
  // drops midway is not taken for a short listing.
  int length, rc = 1;
  while (char *text = source->readRawLine(entry, sizeof entry, &length)) {
    // A line longer than the buffer arrives in pieces. The first piece brings the warning and the
    // rest is dropped up to the line feed. A last line without a line feed is dropped the same
    // way.
    bool piece = inPiece;
    inPiece = !length || text[length - 1] != '\n';
    if (piece || inPiece) {
      if (!piece) skipListingLine("line too long for the name field", text);
      continue;
    }
    bool withCr = length > 1 && text[length - 2] == '\r';
    int textLength = length - (withCr ? 2 : 1);
    text[textLength] = 0;
    // Tested only on control: on a data connection such text is ordinary listing content.
    if (source == control && startsWith(text, "226 ")) {
      rc = 0;
      break;
    }
    // A string shorter than the bytes received has a zero byte inside, and parsing it would use a
    // cut name.
    if (static_cast<int>(strlen(text)) < textLength) {
      skipListingLine("control character in a name", text);
    } else if (!withCr) {
      if (crlf) skipListingLine("line break in a name", text);
      else if (bareLf.insert(text, -1)) return 9;
    } else {
      crlf = true;
      if (parseListingLine(text, table, dirUrl) > 1) return 9;
    }
  }
  // A plain listing runs until the server closes the data connection.
  if (source != control && !source->broken && !netStopped()) rc = 0;
  for (int i = 0; !rc && i < bareLf.size(); i++) {
    const char *text = bareLf.get(i, __LINE__);
    if (crlf) skipListingLine("line break in a name", text);
    else if (parseListingLine(text, table, dirUrl) > 1) return 9;
  }
  return rc;
}

// The byte count a reply to RETR announces ("150 ... (1234 bytes)"), or -1.
static int64_t announcedSize(const char *line) {
  const char *open = strchr(line, '(');
  if (!open) return -1;
  // "(1234 bytes)" gives 1234. Only the first '(' is looked at, so "a(1).txt (1234 bytes)" gives
  // -1, meaning unknown. At most 18 digits are accepted, which always fit an int64_t.
  const char *digits = open + 1, *end = skipChars(digits, "0123456789");
  if (end == digits || end - digits > 18 || strncmp(end, " bytes)", 7)) return -1;
  return atoll(digits);
}

// Starts a download and tells two kinds of failure apart: 9 is final and already reported, 10 is
// silent and leaves its text in failure, so that the caller can retry after a new login. State of
// an earlier download is cleared before anything is sent.
int FtpClient::openFile(const char *filePath, const char *mode) {
  if (strcmp(mode, "rb")) return printError("cannot open ftp file, only read supported: %s", filePath) + 9;
  // A folder's name is no file's: RETR never goes out without a file name.
  size_t length = strlen(filePath);
  if (!length || filePath[length - 1] == '/') return printError("ftp: no file name to retrieve: ftp://%s", parsed) + 9;
  endDownload();
  failure[0] = 0;
  if (!control) return transportFailure("not connected");
  if (kvtMode) return openKvt(filePath);
  if (openPassive(&data)) return transportFailure("no passive data connection");
  if (control->sendLineFormat("RETR %s", filePath)) return transportFailure("connection closed before RETR");
  int code = readReply();
  if (!code) return transportFailure("connection closed before the reply to RETR");
  // Only a 1xx reply starts a transfer. Anything from 200 up means no file bytes will follow, so
  // the data connection is closed and the session kept.
  if (code < 0 || code >= 200) {
    closeConnection(data);
    data = nullptr;
    if (code < 0) return 9;
    return printError("ftp: cannot retrieve %s: %s", filePath, reply) + 9;
  }
  dlTotal = announcedSize(marked[0] ? marked : reply);
  if (verbose) {
    printf("< %s   \r", filePath);
    fflush(stdout);
  }
  dlName = strdup(filePath);
  return 0;
}

// A kvt open: the reply, then the metadata block; the file bytes follow on the control
// connection. After a failure the connection is out of step, so the client logs out.
int FtpClient::openKvt(const char *filePath) {
  const char *command = gKvtBulkMode ? "SGET" : "SOPEN";
  if (control->sendLineFormat("%s %s", command, filePath)) return transportFailure("kvt connection closed before %s", command);
  if (int rc = readSkipReply(control)) return rc;
  if (strncmp(reply, "200", 3)) return printError("ftp: cannot open %s: %s", filePath, reply) + 9;
  uint32_t metaLength = 0;
  uint8_t meta[kKvtMetaLimit];
  int rc = readInt32(control, &metaLength, "metalen");
  // 24 bytes is what the code below takes in either version: the size (8) plus a digest (16), or
  // the size plus two more 8-byte values. The upper limit is the room in meta.
  if (!rc && (metaLength > kKvtMetaLimit || metaLength < 24)) rc = printError("unsupported KVT protocol version\n") + 9;
  if (!rc && control->readExact(reinterpret_cast<char *>(meta), metaLength) < metaLength)
    rc = printError("failed to read %s\n", "metadata") + 9;
  int cursor = 0;
  int64_t size = rc ? 0 : takeInt64(meta, &cursor);
  if (!rc && (size < 0 || size > kKvtSizeLimit)) rc = printError("illegal length received, %s\n", numToDec(size)) + 9;
  if (rc) {
    logout();
    return rc;
  }
  // From version 102 the digest follows the file bytes and readDownload fetches it. Older servers
  // put it here, ahead of the file. The second 8-byte value is read past and not kept.
  if (kvtVersion >= 102) {
    dlTime = takeInt64(meta, &cursor);
    takeInt64(meta, &cursor);
  } else {
    memcpy(dlDigest, meta + cursor, sizeof dlDigest);
  }
  dlName = strdup(filePath);
  dlMd5 = new (std::nothrow) PXKMD5();
  dlTotal = dlRemaining = size;
  blockMode = !gKvtBulkMode && kvtVersion >= 102;
  return 0;
}

int FtpClient::read(char *destination, int size) {
  int got = readDownload(destination, size);
  // The failure is remembered, because closeFile must then log out instead of waiting for replies
  // that may not come.
  if (got < 0) dlFailed = 1;
  return got;
}

int FtpClient::readDownload(char *destination, int size) {
  if (!kvtMode) {
    if (!data) return printError("ftp: cannot read, no download open");
    int64_t got = data->readExact(destination, size);
    // Bytes that arrived before a break are still delivered, and the failure shows on the next
    // call: if 100 of 4096 came, this answers 100, then -1.
    return !got && (data->broken || gAbortFlag.load(std::memory_order_relaxed)) ? -1 : static_cast<int>(got);
  }
  if (!control || !dlName) return printError("ftp: cannot read, no download open");
  // Reading past the file would swallow the digest or the next reply, which follow on the same
  // connection.
  if (size > dlRemaining) size = static_cast<int>(dlRemaining);
  if (size <= 0) return size;
  blockCount++;
  // Block mode asks for the first block and then for all the rest (all at once with -fast).
  int requests = gOptions.fast ? 1 : 2;
  if (blockMode && blockCount <= requests) {
    // Bytes asked for but not yet read are subtracted, so none is requested twice. For a
    // 10000-byte file read in 4096s without -fast, the first call asks for 4096, the second for
    // the remaining 5904, and the third asks for nothing and reads the last 1808.
    int64_t ask = blockCount == requests ? dlRemaining - dlRequested : size;
    if (control->sendLineFormat("SREAD %lld\n", static_cast<long long>(ask))) return printError("failed to send block request") - 1;
    dlRequested += ask;
  }
  int64_t got = control->readExact(destination, size);
  if (got <= 0) {
    if (!control->broken)
      printNetError("kvt stream cut off after %lld of %lld bytes: %s", static_cast<long long>(dlTotal - dlRemaining),
                    static_cast<long long>(dlTotal), dlName);
    return -1;
  }
  if (blockMode) dlRequested -= got;
  if (dlMd5) dlMd5->update(destination, got);
  dlRemaining -= got;
  // The last byte has been read, so the digest is due now: in block mode it must be requested, in
  // bulk mode it follows by itself.
  if (!dlRemaining && kvtVersion >= 102) {
    if (blockMode && control->sendLine("SSUM\n")) return printError("failed to request checksum") - 1;
    if (control->readExact(reinterpret_cast<char *>(dlDigest), sizeof dlDigest) < static_cast<int64_t>(sizeof dlDigest))
      return printError("failed to receive checksum") - 1;
  }
  return static_cast<int>(got);
}

// Reads the file bytes that are on their way (and a bulk download's digest) and drops them.
void FtpClient::readAway() {
  // In block mode only requested bytes are coming. In bulk mode the whole rest is, with the
  // 16-byte digest behind it from version 102 on: 5000 bytes left mean 5016 to drop. reply serves
  // as scratch space and loses its text.
  int64_t left = blockMode ? dlRequested : dlRemaining + (kvtVersion >= 102 ? 16 : 0);
  while (left > 0) {
    int64_t got = control->readExact(reply, left < kFtpReplyRoom ? left : static_cast<int64_t>(kFtpReplyRoom));
    if (got <= 0) break;
    left -= got;
  }
  dlRequested = 0;
}

// Ends the download and brings the session back to a point where the next command can go out.
// Where the stream is out of step or a command cannot be sent, it logs out instead.
int FtpClient::closeFile() {
  int rc = 0;
  if (dlFailed) {
    endDownload();
    logout();
    return 9;
  }
  if (!kvtMode) {
    if (!data) return printError("ftp: cannot close, no download open") + 9;
    // The data connection is closed before the final reply is read, and that reply must be read
    // here or the next command would receive it.
    closeConnection(data);
    data = nullptr;
    // Only a 2xx reply confirms the whole transfer.
    int code = readReply();
    if (code < 200 || code >= 300) rc = (code < 0 ? 0 : printNetError("ftp: unexpected reply after download: %s", reply)) + 9;
    endDownload();
    return rc;
  }
  if (!control || !dlName) return printError("ftp: cannot close, no download open") + 9;
  // Stopping early is allowed in block mode, because the server sends only what was requested.
  bool leftOver = dlRemaining > 0;
  // A bulk download that stops short was not checked: it is a failure.
  if (leftOver && !blockMode)
    rc = printError("bulk transfer but %lld remaining for: %s\n", static_cast<long long>(dlRemaining), dlName) + 9;
  if (leftOver || kvtVersion < 102) readAway();
  if (kvtVersion >= 102 && blockMode && sendLine("SCLOSE\n")) {
    printError("failed to send close");
    endDownload();
    logout();
    return 9;
  }
  if (kvtVersion >= 102) readLine(nullptr, 0);
  // The digest covers the whole file, so a partly read one is not compared.
  bool mismatch = !leftOver && dlMd5 && memcmp(dlMd5->digest(), dlDigest, sizeof dlDigest);
  if (mismatch) rc = printError("md5 mismatch - transfered file corrupted (size=%lld)\n", static_cast<long long>(dlTotal)) + 9;
  // Both verdicts are 4 bytes long. A verdict that cannot be sent is reported but does not change
  // the result, as the file itself is already judged.
  int sent = control->send(rc ? "EE\n\n" : "OK\n\n", 4);
  if (sent != 4) printError("failed to send reply, %d\n", sent);
  endDownload();
  return rc;
}

// A kvt reply line whole into reply: 0; 9 for a line too long for it; 10 when the stream ends
// first (the failure says where).
int FtpClient::kvtReplyLine(TcpCon *con, const char *where) {
  bool tooLong = false;
  if (con->readWholeLine(reply, kFtpReplyRoom, &tooLong)) return 0;
  if (tooLong) return printError("kvt: reply line longer than %d bytes from %s", kFtpReplyRoom - 10, host) + 9;
  return transportFailure("kvt stream cut off %s", where);
}

// A server may put filler before its reply: after "SKIP 120" the next 120 bytes are read and
// dropped, then the real reply line is read into reply. The filler passes through reply as well,
// hence the upper bound. Only one SKIP is followed, and a second would be returned as the reply.
int FtpClient::readSkipReply(TcpCon *con) {
  AnswerDeadline deadline(con);
  if (int rc = kvtReplyLine(con, "before the reply")) return rc;
  if (!startsWith(reply, "SKIP ")) return 0;
  int skip = atoi(reply + 5);
  if (skip < 0 || skip > kFtpReplyRoom) return printError("kvt: SKIP of %d bytes refused (at most %d)", skip, kFtpReplyRoom) + 9;
  int64_t got = con->readExact(reply, skip);
  if (got < skip) return transportFailure("kvt stream cut off after %lld of %d skipped bytes", static_cast<long long>(got), skip);
  char where[60];
  snprintf(where, sizeof where, "after %d skipped bytes", skip);
  return kvtReplyLine(con, where);
}

// Prints nothing, so a retry that succeeds leaves no error behind. Text beyond 159 characters is
// cut.
int FtpClient::transportFailure(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(failure, sizeof failure, format, args);
  va_end(args);
  return 10;
}

// The 4-byte values travel lowest byte first, unlike the 8-byte ones: 24, 0, 0, 0 is 24. On
// failure value is left untouched.
int FtpClient::readInt32(TcpCon *con, uint32_t *value, const char *label) {
  uint8_t bytes[4];
  if (con->readExact(reinterpret_cast<char *>(bytes), 4) < 4) return printError("failed to read %s\n", label) + 9;
  *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
           static_cast<uint32_t>(bytes[3]) << 24;
  return 0;
}

int FtpClient::sendInt32(TcpCon *con, uint32_t value, const char *label) {
  char bytes[4];
  // Lowest byte first, matching readInt32: 300 goes out as 44, 1, 0, 0.
  for (int i = 0; i < 4; i++) bytes[i] = static_cast<char>(value >> (8 * i));
  return con->send(bytes, 4) == 4 ? 0 : printError("failed to send %s\n", label) + 9;
}

// Highest byte first: six zeros, then 1, 44 make 300. The caller must have 8 bytes at the cursor,
// which moves past them so that calls can follow one another. Shifting is done unsigned to keep
// the top bit well defined.
int64_t FtpClient::takeInt64(const uint8_t *buffer, int *cursor) {
  uint64_t value = 0;
  for (int i = 0; i < 8; i++) value = value << 8 | buffer[*cursor + i];
  *cursor += 8;
  return static_cast<int64_t>(value);
}

int FtpClient::readInt64(TcpCon *con, int64_t *value, const char *label) {
  uint8_t bytes[8];
  if (con->readExact(reinterpret_cast<char *>(bytes), 8) < 8) return printError("failed to read %s\n", label) + 9;
  int cursor = 0;
  *value = takeInt64(bytes, &cursor);
  return 0;
}

int FtpClient::sendInt64(TcpCon *con, int64_t value, const char *label) {
  char bytes[8];
  // The first byte takes the top 8 bits (shift 56) and the last the lowest, the order that
  // takeInt64 reads.
  for (int i = 0; i < 8; i++) bytes[i] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * (7 - i)));
  return con->send(bytes, 8) == 8 ? 0 : printError("failed to send %s\n", label) + 9;
}
