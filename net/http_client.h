#pragma once
// The HTTP/1.1 client: metadata of a URL with redirects (HEAD, or GET for hosts that need
// it), a URL opened for streaming reads, and whole downloads, each request on its own
// connection, directly or through the proxy, with chunked bodies. https is not spoken.
#include <cstdint>

#include "net/tcp_layer.h"

class Coi;

enum {
  kHttpHostSize = 300,
  kHttpUrlSize = 300,
  kHttpUrlLimit = 290,  // characters of a URL that are looked at
  kHttpHeaderSize = 200,
  kHtmlPageLimit = 2000000
};

// Prints the clear refusal of an https URL and answers true for one.
bool refuseHttps(const char *url);

struct HttpClient : TcpCore {
  int32_t port;
  TcpCon *conn;
  char host[kHttpHostSize];
  char parsed[kHttpUrlSize];  // the last parsed URL after its scheme; path points into it
  const char *path;
  char headerName[kHttpHeaderSize];
  const char *headerValue;  // into the line just read
  char urlBuf[kHttpUrlSize];
  char *savedLine;
  uint8_t chunked;
  uint8_t chunkPhase;     // a size line, a chunk's bytes, or the line end after them is due
  int64_t chunkSize;      // of the current chunk
  int64_t chunkLeft;      // bytes of it not read yet
  int64_t contentLength;  // of the last response head; -1 when it stated none
  int64_t bodyLeft;       // bytes of a stated length not yet handed out by readBody
  uint8_t bodyEnded;      // readBody met the end of the body
  uint8_t bodyFailed;     // or a failure, which the next read answers
  char unsupported[80];   // an encoding of the last head that this client cannot undo
  int64_t answerBy;       // 0, or the tick by which the final answer of a request must be in
  uint8_t firstRequest;
  uint8_t useGet;
  uint8_t failed;

  explicit HttpClient(const char *poolName);
  ~HttpClient();

  void reset();
  // 0; 9 for a URL that does not begin with "http://", and for one that is refused (with the
  // reason said: see splitUrl).
  int parseUrl(const char *url);
  int connect(const char *toHost, int toPort, TcpCon **slot);
  int sendRequest(const char *method, const char *requestPath, const char *toHost, int toPort);
  // The status line and headers of the final response (interim 1xx heads are passed over)
  // into the item; 0, or 9.
  int readHeaders(int *status, const char *urlText, Coi *item);
  int parseHeaderLine(char *line);
  // Metadata of a URL into the item, following redirects; the connection is closed after.
  int readHead(const char *url, Coi *item);
  // Opens a URL for readBody (GET with redirects); the connection stays open on success.
  int readMeta(const char *url, const char *mode, Coi *item);
  // The next body bytes: the count, 0 at the end of the body, -1 on a failure (reported
  // unless the user stopped).
  int readBody(char *destination, int size);
  // GET of a URL whole into a new buffer (zero byte after the content) that the caller owns.
  int loadWhole(const char *url, int64_t limit, char **buffer, int64_t *size);
  // The absolute URL of a link on the base page into urlBuf; 0, or 9.
  int resolveUrl(const char *base, const char *link);
  void close();
  void clearChunks();
  char *readLine(char *buffer, int size);
  int64_t readExact(char *destination, int64_t count);
  int sendLine(const char *text);

 private:
  // The first connection of a request with redirects, the URL copied into first (of
  // kHttpUrlSize); a failed connect marks the client failed.
  int connectFirst(const char *url, char *first);
  int followRequests(const char *url, Coi *item, bool forBody);
  // A line of the response head or of a chunked body, whole; null when the peer ended, a
  // wait failed or the line is too long for the line buffer (then said, *said set).
  char *protocolLine(const char *what, const char *urlText, bool *said);
  // The header lines up to the blank one after a status line, into the item when it is
  // the final head; 0, or 9 (said).
  int readHeaderLines(const char *urlText, Coi *item, bool final, int64_t *headBytes, int *lines);
  int interpretHeader(Coi *item);
  // The URL a redirect leads to into next (kHttpUrlSize); 0, or 9 when it is refused.
  int redirectTarget(const char *current, const char *location, char *next);
  bool unexpectedSize(int64_t stated);
  int takeChunkLine(const char *line, const char *urlText);
  int chunkCutOff(const char *urlText);
  int scanChunkWindow(char *destination, int room, const char *urlText, bool *stuck);
  int readChunked(char *destination, int size);
  int loadBody(const char *url, int64_t limit, char **buffer, int64_t *size);
};
