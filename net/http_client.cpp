#include "net/http_client.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/coi.h"
#include "core/date_parse.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "core/key_map.h"
#include "core/library_startup.h"
#include "core/masks.h"
#include "core/numbers.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/transfer_stats.h"
#include "core/version_text.h"
#include "net/connection_cache.h"
#include "net/proxy.h"
#include "net/url_parts.h"

static const int kMaxRequests = 6;
static const int kHeaderLineLimit = 189;
static const int64_t kLargestChunk = INT64_MAX / 32;
// The bytes of a chunked body looked at in one piece; chunks this large are read straight.
static const int kChunkWindow = 16384;
enum { kChunkSizeLine = 0, kChunkData = 1, kChunkEnd = 2 };

bool refuseHttps(const char *url) {
  if (strncmp(url, "https://", 8)) return false;
  printError("https is not supported (no TLS): %s", url);
  return true;
}

HttpClient::HttpClient(const char *poolName) : TcpCore(poolName) { reset(); }

HttpClient::~HttpClient() {
  free(savedLine);
  if (conn) printError("http: unclosed connection, %p", static_cast<void *>(conn));
  reset();
}

void HttpClient::reset() {
  conn = nullptr;
  host[0] = parsed[0] = headerName[0] = urlBuf[0] = unsupported[0] = 0;
  path = headerValue = nullptr;
  port = 80;
  chunked = 0;
  chunkLeft = chunkSize = 0;
  chunkPhase = kChunkSizeLine;
  contentLength = bodyLeft = -1;
  bodyEnded = bodyFailed = 0;
  answerBy = 0;
  firstRequest = 1;
  useGet = 0;
  failed = 0;
  savedLine = nullptr;
}

int HttpClient::parseUrl(const char *url) {
  if (splitUrl(url, "http://", 80, parsed, host, &port, &path)) return 9;
  // The fragment names a place in the page, not a resource: it is never sent.
  if (char *fragment = strchr(parsed, '#')) *fragment = 0;
  return 0;
}

// Reports a URL that parseUrl refused; one of its scheme was refused with its reason already.
static int refuseUrl(const char *url) {
  if (!startsWith(url, "http://") && !refuseHttps(url)) printError("http: wrong url format: %s", url);
  return 9;
}

int HttpClient::connect(const char *toHost, int toPort, TcpCon **slot) {
  if (gProxyPort < 0) return printError("internal, wrong http initial state\n") + 9;
  // Within a request, a new connection has only the time the request has left.
  int64_t waitMs = 0;
  if (answerBy) {
    waitMs = answerBy - getTickCount64();
    if (waitMs < 1) waitMs = 1;
  }
  if (gProxyHost[0]) return TcpCore::connect(gProxyHost, gProxyPort, slot, waitMs);
  return TcpCore::connect(toHost, toPort, slot, waitMs);
}

#define HTTP_FIXED_HEADERS                 \
  "User-Agent: %s\r\n"                     \
  "Accept: text/html;q=0.9,*/*;q=0.8\r\n"  \
  "Accept-Language: en-us,en;q=0.8\r\n"    \
  "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n"

int HttpClient::sendRequest(const char *method, const char *requestPath, const char *toHost, int toPort) {
  if (!conn) return printError("int. #175296 missing connection") + 9;
  char portSuffix[16] = "";
  if (toPort != 80) snprintf(portSuffix, sizeof portSuffix, ":%d", toPort);
  // A blank of the path would end the request line early.
  char target[3 * kHttpUrlSize];
  if (encodeUnsafeChars(requestPath, target, sizeof target)) return refuseLongUrl(requestPath);
  if (gProxyHost[0])
    return conn->sendLineFormat("%s http://%s%s/%s HTTP/1.1\r\nHost: %s%s\r\n" HTTP_FIXED_HEADERS
                                "Proxy-Connection: close\r\n\r\n",
                                method, toHost, portSuffix, target, toHost, portSuffix, programVersionText());
  return conn->sendLineFormat("%s /%s HTTP/1.1\r\nHost: %s%s\r\n" HTTP_FIXED_HEADERS "Connection: close\r\n\r\n",
                              method, target, toHost, portSuffix, programVersionText());
}

// The name is lower-cased into headerName; the value, without the blanks around it, stays
// in the line: a value is never cut.
int HttpClient::parseHeaderLine(char *line) {
  char *colon = strchr(line, ':');
  if (!colon || colon - line > kHeaderLineLimit) return 9;
  strcopy(headerName, line, static_cast<int>(colon - line) + 1);
  for (char *c = headerName; *c; c++)
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c + 32);
  char *value = skipChars(colon + 1, " \t");
  char *end = value + strlen(value);
  while (end > value && (end[-1] == ' ' || end[-1] == '\t')) *--end = 0;
  headerValue = value;
  return 0;
}

// What a content type says about the item: any text/ type is text, the archive types are
// binary archives, everything else is binary.
static void applyContentType(Coi *item, const char *type) {
  bool archive = (startsWith(type, "application/") && strstr(type, "zip")) || startsWith(type, "application/x-tar") ||
                 startsWith(type, "application/x-compressed");
  item->setBinary(!startsWith(type, "text/"));
  if (archive) item->setIsArchive(1);
}

// A date header: the value after its first word, when it has the layout of these headers.
static void applyDate(Coi *item, const char *value) {
  const char *text = skipWhite(skipToWhite(value));
  int64_t time = 0;
  if (strlen(text) >= 20 && text[14] == ':' && text[17] == ':' && !parseDateTime(text, &time)) item->setTimes(time, 0);
}

int HttpClient::interpretHeader(Coi *item) {
  StringMap *headers = item->headerTable();
  bool kept = !strcmp(headerName, "location") || !strcmp(headerName, "content-type") ||
              !strcmp(headerName, "content-length") || !strcmp(headerName, "date") ||
              !strcmp(headerName, "last-modified");
  if (kept && headers->put(headerName, headerValue)) return 9;
  // A body this client cannot undo would be shown as its encoded bytes: the first such
  // encoding is kept for the refusal.
  const char *encoding = nullptr;
  if (!strcmp(headerName, "transfer-encoding")) {
    if (!stricmpText(headerValue, "chunked"))
      chunked = 1;
    else if (stricmpText(headerValue, "identity"))
      encoding = "transfer encoding";
  }
  if (!strcmp(headerName, "content-encoding") && *headerValue && stricmpText(headerValue, "identity"))
    encoding = "content encoding";
  if (encoding && !unsupported[0]) snprintf(unsupported, sizeof unsupported, "%s %.40s", encoding, headerValue);
  if (!strcmp(headerName, "content-type")) applyContentType(item, headerValue);
  if (!strcmp(headerName, "date") || !strcmp(headerName, "last-modified")) applyDate(item, headerValue);
  if (!strcmp(headerName, "content-length")) {
    // A length that is not a plain number cannot be trusted for any allocation.
    if (!*headerValue || !isAllDigits(headerValue) || strlen(headerValue) > 18)
      return printError("http: wrong content length on %s: %s", item->name(), headerValue) + 9;
    contentLength = atoll(headerValue);
    item->setSize(contentLength);
    setTransferExtra(contentLength);
  }
  return 0;
}

// "HTTP/", a version, blanks and a status of three digits (100 to 599): the status, else -1.
static int statusOfLine(const char *line) {
  if (strncmp(line, "HTTP/", 5)) return -1;
  const char *version = line + 5;
  const char *blank = skipChars(version, "0123456789.");
  if (blank == version || (*blank != ' ' && *blank != '\t')) return -1;
  const char *code = skipWhite(blank);
  for (int i = 0; i < 3; i++)
    if (code[i] < '0' || code[i] > '9') return -1;
  if (code[3] && code[3] != ' ' && code[3] != '\t') return -1;
  int status = atoi(code);
  return status >= 100 && status <= 599 ? status : -1;
}

char *HttpClient::protocolLine(const char *what, const char *urlText, bool *said) {
  *said = false;
  if (!conn) {
    *said = true;
    printError("int. #175291 missing connection");
    return nullptr;
  }
  bool tooLong = false;
  char *line = conn->readWholeLine(nullptr, 0, &tooLong);
  if (tooLong) {
    *said = true;
    printError("http: %s line longer than %d bytes: %s", what, kLineRoom, urlText);
  }
  return line;
}

int HttpClient::readHeaderLines(const char *urlText, Coi *item, bool final, int64_t *headBytes, int *lines) {
  for (;;) {
    bool said = false;
    char *line = protocolLine("response head", urlText, &said);
    // A head that ends without its blank line was cut off: what follows is no body.
    if (!line)
      return (said || conn->broken ? 0 : printNetError("download incomplete: %s, the response head was cut off", urlText)) +
             9;
    if (!*line) return 0;
    *headBytes += static_cast<int64_t>(strlen(line)) + 2;
    bool tooLong = ++*lines >= kAnswerLineLimit || *headBytes > kAnswerByteLimit;
    if (tooLong || parseHeaderLine(line)) {
      printError("wrong http header on object: %s", urlText);
      if (tooLong) return printNote("header longer than %d bytes or %d lines\n", kAnswerByteLimit, kAnswerLineLimit) + 9;
      return printNote("header line is: %s\n", line) + 9;
    }
    if (final && interpretHeader(item)) return 9;
  }
}

int HttpClient::readHeaders(int *status, const char *urlText, Coi *item) {
  *status = 0;
  chunked = 0;
  chunkLeft = chunkSize = 0;
  chunkPhase = kChunkSizeLine;
  contentLength = bodyLeft = -1;
  bodyEnded = bodyFailed = 0;
  unsupported[0] = 0;
  if (!conn) return printError("int. #175293 missing connection") + 9;
  if (!item || !item->headerTable()) return printError("out of memory, cannot read headers") + 9;
  // The head must come whole within one wait: a server trickling it cannot hold the load.
  AnswerDeadline deadline(conn, answerBy);
  int64_t headBytes = 0;
  int lines = 0;
  // Interim answers (100 Continue, 103 Early Hints, ...) precede the final one.
  for (bool first = true; *status < 200; first = false) {
    bool said = false;
    char *line = protocolLine("response head", urlText, &said);
    if (!line && first) return (said || conn->broken ? 0 : printNetError("http: no answer from server: %s", urlText)) + 9;
    if (!line)
      return (said || conn->broken ? 0 : printNetError("download incomplete: %s, the response head was cut off", urlText)) +
             9;
    line = skipChars(line, " \t");
    if (first && *line == '<') {
      // A body without a head: its first line is the first thing the body hands out.
      free(savedLine);
      size_t length = strlen(line);
      savedLine = static_cast<char *>(malloc(length + 2));
      if (!savedLine) return printError("out of memory, cannot read headers") + 9;
      memcpy(savedLine, line, length);
      memcpy(savedLine + length, "\n", 2);
      return 0;
    }
    *status = statusOfLine(line);
    if (*status < 0) return printError("http: wrong status line on %s: \"%.60s\"", urlText, line) + 9;
    // A partial body (206) is not the resource.
    if (*status >= 400 || *status == 206) return printError("%.40s: %s", line, urlText) + 9;
    headBytes += static_cast<int64_t>(strlen(line)) + 2;
    if (readHeaderLines(urlText, item, *status >= 200, &headBytes, &lines)) return 9;
  }
  if (*status < 300 && unsupported[0]) return printError("%s not supported: %s", unsupported, urlText) + 9;
  if (!chunked) bodyLeft = contentLength;
  return 0;
}

int HttpClient::redirectTarget(const char *current, const char *location, char *next) {
  // Only http is followed; https is refused as such.
  int scheme = urlSchemeLength(location);
  if (scheme == 6 && !strnicmpText(location, "https:", 6))
    return printError("redirect failed: %s / %s (https is not supported: no TLS)", current, location) + 9;
  if (scheme && !(scheme == 5 && !strnicmpText(location, "http:", 5))) {
    char shown[kHttpUrlSize];
    encodeUnsafeChars(location, shown, sizeof shown);
    return printError("redirect to another protocol refused: %s", shown) + 9;
  }
  if (resolveReference(current, location, next, kHttpUrlSize)) return refuseLongUrl(location);
  return 0;
}

namespace {

// While it lives, the heads of a request and of every redirect it follows must all be in
// within one wait limit, as one answer must.
class RequestDeadline {
 public:
  explicit RequestDeadline(HttpClient *client) : client(client->answerBy ? nullptr : client) {
    if (this->client) this->client->answerBy = getTickCount64() + static_cast<int64_t>(gNetWaitSeconds) * 1000;
  }
  ~RequestDeadline() {
    if (client) client->answerBy = 0;
  }
  RequestDeadline(const RequestDeadline &) = delete;
  RequestDeadline &operator=(const RequestDeadline &) = delete;

 private:
  HttpClient *client;
};

}  // namespace

int HttpClient::followRequests(const char *url, Coi *item, bool forBody) {
  RequestDeadline deadline(this);
  char asked[kMaxRequests][kHttpUrlSize];
  int askedCount = 0;
  strcopy(asked[askedCount++], url, kHttpUrlSize);
  for (;;) {
    const char *current = asked[askedCount - 1];
    bool head = !forBody && !useGet;
    if (sendRequest(head ? "HEAD" : "GET", path, host, port)) return 9;
    StringMap *headers = item->headerTable();
    headers->clear();
    int status = 0;
    if (readHeaders(&status, current, item)) return 9;
    const char *type = headers->get("content-type", nullptr);
    if (!forBody && firstRequest && head && !*path && type && !strstr(type, "text")) {
      // Some servers answer a HEAD at the host root with the wrong type; GET from now on.
      useGet = 1;
      close();
      if (connect(host, port, &conn)) return printNetError("http reconnect failed: %s:%d", host, port) + 9;
      continue;
    }
    if (!forBody && status == 200) firstRequest = 0;
    if (status < 300) return 0;
    const char *location = headers->get("location", nullptr);
    if (!location) return printError("rc %d but no Location on %s", status, path) + 9;
    // The request that reaches the limit opens no connection it would not use.
    if (askedCount == kMaxRequests)
      return printError("http: no final answer after %d requests (redirect loop): %s", kMaxRequests, url) + 9;
    char *next = asked[askedCount];
    if (redirectTarget(current, location, next)) return 9;
    for (int i = 0; i < askedCount; i++)
      if (!strcmp(asked[i], next)) return printError("http: redirect loop at %s: %s", next, url) + 9;
    if (parseUrl(next)) return refuseUrl(next);
    askedCount++;
    item->rename(next, nullptr);
    printNote("redirected to %s\n", next);
    if (isArchiveName(next)) item->setIsArchive(1);
    gVisitedUrls.put(next, nullptr);
    close();
    if (connect(host, port, &conn)) return printNetError("http reconnect failed: %s:%d", host, port) + 9;
  }
}

int HttpClient::connectFirst(const char *url, char *first) {
  if (failed) return 9;
  strcopy(first, url, kHttpUrlSize);
  if (parseUrl(url)) return refuseUrl(url);
  if (!connect(host, port, &conn)) return 0;
  // A connect the user stopped says nothing about the host.
  if (netStopped()) return 9;
  failed = 1;
  return printError("http connect failed: %s:%d", host, port) + 9;
}

int HttpClient::readHead(const char *url, Coi *item) {
  char first[kHttpUrlSize];
  if (connectFirst(url, first)) return 9;
  ConAutoClose guard(1915, this, &conn);
  if (!item->headerTable()) return printError("out of memory, cannot read head") + 9;
  return followRequests(first, item, false);
}

int HttpClient::readMeta(const char *url, const char *, Coi *item) {
  char first[kHttpUrlSize];
  if (connectFirst(url, first)) return 9;
  int rc = item->headerTable() ? followRequests(first, item, true) : printError("out of memory, cannot read meta data") + 9;
  if (rc && conn) close();
  return rc;
}

// True (reported) when bytes follow a body of the stated length: the length was wrong, so
// the body cannot be taken as whole.
bool HttpClient::unexpectedSize(int64_t stated) {
  int more = conn->bytesAfterEnd();
  if (!more) return false;
  printNetError("download has unexpected size: http://%s %lld/%lld", parsed, static_cast<long long>(stated + more),
                static_cast<long long>(stated));
  return true;
}

// One framing line of a chunked body: the line end after a chunk's bytes (empty), or a
// chunk-size line (the size in hexadecimal, blanks, and an extension after ';'). 0; 9 (said).
// A last chunk written other than as a plain "0" is reported.
int HttpClient::takeChunkLine(const char *line, const char *urlText) {
  if (chunkPhase == kChunkEnd) {
    chunkPhase = kChunkSizeLine;
    if (!*line) return 0;
    return printError("http: chunk of %lld bytes not followed by its line end: %s", static_cast<long long>(chunkSize),
                      urlText) + 9;
  }
  int64_t value = 0;
  const char *c = line;
  for (; isHexDigit(*c); c++) {
    if (value > kLargestChunk) return printError("http: chunk too large: \"%.60s\"", line) + 9;
    value = value * 16 + (*c <= '9' ? *c - '0' : (*c | 0x20) - 'a' + 10);
  }
  const char *rest = skipChars(c, " \t");
  if (c == line || (*rest && *rest != ';')) return printError("http: wrong chunk size line: \"%.60s\"", line) + 9;
  if (!value && strcmp(line, "0")) printError("unexpected last-chunk end: \"%s\"", line);
  chunkSize = chunkLeft = value;
  if (value)
    chunkPhase = kChunkData;
  else
    bodyEnded = 1;
  return 0;
}

// A body that ends where more of it is due: what was missing is said (unless the user
// stopped); -1.
int HttpClient::chunkCutOff(const char *urlText) {
  if (chunkPhase == kChunkData)
    printNetError("http: incomplete chunk read, %lld %lld", static_cast<long long>(chunkSize - chunkLeft),
                  static_cast<long long>(chunkSize));
  else if (chunkPhase == kChunkEnd)
    printNetError("http: chunk of %lld bytes not followed by its line end: %s", static_cast<long long>(chunkSize), urlText);
  else
    printNetError("http read error, no chunk header");
  return -1;
}

// The framing and the small chunks among the bytes that have arrived, scanned where they
// lie: each line byte by byte up to its line end, chunk bytes copied out; then exactly the
// bytes taken whole are received, so that nothing after the body leaves the socket. The body
// bytes copied; -1 on a failure; *stuck when the window begins with a line that is not whole.
int HttpClient::scanChunkWindow(char *destination, int room, const char *urlText, bool *stuck) {
  char window[kChunkWindow];
  int seen = conn->peekSome(window, sizeof window);
  if (seen <= 0) return chunkCutOff(urlText);
  int taken = 0, copied = 0;
  while (taken < seen && copied < room && !bodyEnded) {
    if (chunkPhase == kChunkData) {
      int64_t n = chunkLeft;
      if (n > seen - taken) n = seen - taken;
      if (n > room - copied) n = room - copied;
      memcpy(destination + copied, window + taken, static_cast<size_t>(n));
      taken += static_cast<int>(n);
      copied += static_cast<int>(n);
      chunkLeft -= n;
      if (!chunkLeft) chunkPhase = kChunkEnd;
      continue;
    }
    char *line = window + taken;
    char *newline = static_cast<char *>(memchr(line, '\n', seen - taken));
    int length = newline ? static_cast<int>(newline - line) : seen - taken;
    if (length >= kLineRoom) return printError("http: chunk size line longer than %d bytes: %s", kLineRoom, urlText) - 1;
    if (!newline) break;
    *newline = 0;
    cutLineEnd(line);
    taken += length + 1;
    if (takeChunkLine(line, urlText)) return -1;
  }
  *stuck = !taken;
  if (taken && conn->readExact(window, taken) < taken) return chunkCutOff(urlText);
  return copied;
}

// Chunked body bytes into the destination, across chunks until it is full or the last chunk
// came: the count, -1 on a failure. Large chunks go straight into the destination.
int HttpClient::readChunked(char *destination, int size) {
  char urlText[kHttpUrlSize + 10];
  snprintf(urlText, sizeof urlText, "http://%s", parsed);
  int done = 0, failed = 0;
  while (done < size && !bodyEnded && !failed) {
    if (netStopped()) {
      failed = 1;
    } else if (chunkPhase == kChunkData && chunkLeft >= kChunkWindow) {
      int want = chunkLeft < size - done ? static_cast<int>(chunkLeft) : size - done;
      int64_t got = readExact(destination + done, want);
      done += static_cast<int>(got);
      chunkLeft -= got;
      if (got < want) failed = chunkCutOff(urlText);
    } else {
      bool stuck = false;
      int got = scanChunkWindow(destination + done, size - done, urlText, &stuck);
      if (got < 0) {
        failed = 1;
        continue;
      }
      done += got;
      if (!stuck) continue;
      // A line that has not come whole yet: the line reader waits for it.
      bool said = false;
      const char *line = protocolLine("chunk size", urlText, &said);
      if (!line) failed = said ? 1 : chunkCutOff(urlText);
      else if (takeChunkLine(line, urlText)) failed = 1;
    }
  }
  if (!failed) return done;
  // The bytes that came are handed out; the failure follows with the next read.
  bodyEnded = bodyFailed = 1;
  return done ? done : -1;
}

int HttpClient::readBody(char *destination, int size) {
  if (!conn) {
    printError("int. #175295 missing connection");
    return 0;
  }
  if (size <= 0) return 0;
  if (savedLine) {
    int length = static_cast<int>(strlen(savedLine));
    int n = length < size ? length : size;
    memcpy(destination, savedLine, n);
    memmove(savedLine, savedLine + n, length - n + 1);
    if (n == length) {
      free(savedLine);
      savedLine = nullptr;
    }
    return n;
  }
  if (bodyFailed) return -1;
  if (bodyEnded) return 0;
  if (chunked) return readChunked(destination, size);
  int64_t want = bodyLeft >= 0 && bodyLeft < size ? bodyLeft : size;
  int64_t got = want ? readExact(destination, want) : 0;
  if (got > 0) {
    if (bodyLeft >= 0) bodyLeft -= got;
    return static_cast<int>(got);
  }
  bodyEnded = 1;
  if (netStopped() || conn->broken) return -1;
  if (bodyLeft > 0)
    return printNetError("download incomplete: http://%s %lld/%lld", parsed, static_cast<long long>(contentLength - bodyLeft),
                         static_cast<long long>(contentLength)) -
           1;
  if (!bodyLeft && unexpectedSize(contentLength)) return -1;
  return 0;
}

int HttpClient::loadWhole(const char *url, int64_t limit, char **buffer, int64_t *size) {
  *buffer = nullptr;
  *size = 0;
  char first[kHttpUrlSize];
  strcopy(first, url, sizeof first);
  if (parseUrl(url)) return refuseUrl(url);
  RequestDeadline deadline(this);
  if (connect(host, port, &conn)) return printNetError("http connect failed: %s:%d", host, port) + 9;
  ConAutoClose guard(3346, this, &conn);
  if (sendRequest("GET", path, host, port)) return 9;
  Coi *head = new (std::nothrow) Coi(first, nullptr);
  if (!head) return printError("out of memory, cannot read headers") + 9;
  int status = 0;
  int rc = readHeaders(&status, first, head);
  Coi::destroy(head);
  return rc ? 9 : loadBody(first, limit, buffer, size);
}

// The body of the response whose head was read, within the limit (also without a stated
// length), into a buffer of its size + 10 with a zero byte after the content.
int HttpClient::loadBody(const char *url, int64_t limit, char **buffer, int64_t *size) {
  if (limit > gMemLimit) limit = gMemLimit;
  int64_t expected = chunked ? -1 : contentLength;
  if (expected > limit) return printError("too large, cannot load: %s", url) + 9;
  int64_t capacity = expected >= 0 ? expected + 10 : limit + 10 < 50000 ? limit + 10 : 50000, held = 0;
  char *bytes = static_cast<char *>(malloc(static_cast<size_t>(capacity) + 10));
  if (!bytes) return printError("out of memory: %s", url) + 9;
  int rc = 0;
  for (;;) {
    // Capacities stay within limit + 10, so that the arithmetic cannot overflow.
    if (expected < 0 && capacity - held < 20000 && capacity < limit + 10) {
      int64_t wanted = capacity * 2 < limit + 10 ? capacity * 2 : limit + 10;
      char *grown = static_cast<char *>(realloc(bytes, static_cast<size_t>(wanted) + 10));
      if (!grown) {
        rc = printError("out of memory: %s", url) + 9;
        break;
      }
      bytes = grown;
      capacity = wanted;
    }
    int64_t room = capacity - held;
    int got = readBody(bytes + held, room > 0x40000000 ? 0x40000000 : static_cast<int>(room));
    if (got < 0) rc = 9;
    if (got <= 0) break;
    held += got;
    if (held > limit) {
      rc = printError("too large, cannot load: %s", url) + 9;
      break;
    }
  }
  if (rc) {
    free(bytes);
    return rc;
  }
  if (capacity - held > 1000) {
    if (char *fitted = static_cast<char *>(realloc(bytes, static_cast<size_t>(held) + 10))) bytes = fitted;
  }
  bytes[held] = 0;
  *buffer = bytes;
  *size = held;
  return 0;
}

int HttpClient::resolveUrl(const char *base, const char *link) {
  urlBuf[0] = 0;
  if (!strncmp(link, "http://", 7) || !strncmp(link, "https://", 8)) return 9;
  char work[kHttpUrlSize * 2];
  strcopy(work, base, sizeof work);
  if (!strchr(work, '/')) return 9;
  // The root of the host: the '/' after it, added when the base ends with the host.
  char *hostRoot = nullptr;
  if (!strncmp(work, "http://", 7)) {
    hostRoot = strchr(work + 7, '/');
    if (!hostRoot && strlen(work) + 1 < sizeof work) {
      strcat(work, "/");
      hostRoot = strchr(work + 7, '/');
    }
  }
  if (*link == '/') {
    if (!hostRoot) return 9;
    hostRoot[1] = 0;
    link++;
  } else {
    strrchr(work, '/')[1] = 0;
    // Each "../" climbs one folder, never above the host root.
    const char *floor = hostRoot ? hostRoot : work;
    while (!strncmp(link, "../", 3)) {
      link += 3;
      char *end = work + strlen(work) - 1;
      if (end <= floor) continue;
      char *up = end - 1;
      while (up > floor && *up != '/') up--;
      if (*up == '/') up[1] = 0;
    }
  }
  if (strlen(work) + strlen(link) > kHttpUrlLimit) return refuseLongUrl(link);
  snprintf(urlBuf, sizeof urlBuf, "%s%s", work, link);
  return 0;
}

void HttpClient::clearChunks() {
  chunkLeft = 0;
  chunkPhase = kChunkSizeLine;
}

void HttpClient::close() {
  if (conn) closeConnection(conn);
  conn = nullptr;
  clearChunks();
}

char *HttpClient::readLine(char *buffer, int size) {
  if (!conn) {
    printError("int. #175291 missing connection");
    return nullptr;
  }
  return conn->readLine(buffer, size);
}

int64_t HttpClient::readExact(char *destination, int64_t count) {
  if (!conn) return printError("int. #175294 missing connection");
  return conn->readExact(destination, count);
}

int HttpClient::sendLine(const char *text) {
  if (!conn) return printError("int. #175292 missing connection") + 9;
  return conn->sendLine(text);
}
