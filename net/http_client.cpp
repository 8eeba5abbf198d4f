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
#include "core/printers.h"
#include "core/strings.h"
#include "core/transfer_stats.h"
#include "core/version_text.h"
#include "net/connection_cache.h"
#include "net/proxy.h"
#include "net/url_parts.h"

static const int kMaxRequests = 6;
static const int kHeaderLineLimit = 189;
static const int64_t kLargestChunk = 0x7FFFFF00;  // the chunk buffer counts in 32 bits

bool refuseHttps(const char *url) {
  if (strncmp(url, "https://", 8)) return false;
  printError("https is not supported (no TLS): %s", url);
  return true;
}

HttpClient::HttpClient(const char *poolName) : TcpCore(poolName) { reset(); }

HttpClient::~HttpClient() {
  free(chunkBuf);
  free(savedLine);
  if (conn) printError("http: unclosed connection, %p", static_cast<void *>(conn));
  reset();
}

void HttpClient::reset() {
  conn = nullptr;
  host[0] = parsed[0] = headerName[0] = urlBuf[0] = 0;
  path = headerValue = nullptr;
  port = 80;
  chunked = 0;
  chunkBuf = nullptr;
  chunkCap = chunkHeld = 0;
  contentLength = bodyLeft = -1;
  bodyEnded = 0;
  firstRequest = 1;
  useGet = 0;
  failed = 0;
  savedLine = nullptr;
}

int HttpClient::parseUrl(const char *url) { return splitUrl(url, "http://", 80, parsed, host, &port, &path); }

// Reports a URL that parseUrl refused.
static int refuseUrl(const char *url) {
  if (!refuseHttps(url)) printError("http: wrong url format: %s", url);
  return 9;
}

int HttpClient::connect(const char *toHost, int toPort, TcpCon **slot) {
  if (gProxyPort < 0) return printError("internal, wrong http initial state\n") + 9;
  if (gProxyHost[0]) return TcpCore::connect(gProxyHost, gProxyPort, slot);
  return TcpCore::connect(toHost, toPort, slot);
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
  if (gProxyHost[0])
    return conn->sendLineFormat("%s http://%s%s/%s HTTP/1.1\r\nHost: %s%s\r\n" HTTP_FIXED_HEADERS
                                "Proxy-Connection: close\r\n\r\n",
                                method, toHost, portSuffix, requestPath, toHost, portSuffix, programVersionText());
  return conn->sendLineFormat("%s /%s HTTP/1.1\r\nHost: %s%s\r\n" HTTP_FIXED_HEADERS "Connection: close\r\n\r\n",
                              method, requestPath, toHost, portSuffix, programVersionText());
}

int HttpClient::parseHeaderLine(char *line) {
  strcopy(headerName, line, kHeaderLineLimit + 1);
  char *colon = strchr(headerName, ':');
  if (!colon) return 9;
  *colon = 0;
  for (char *c = headerName; *c; c++)
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c + 32);
  headerValue = skipChars(colon + 1, " \t");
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
  if (!strcmp(headerName, "transfer-encoding") && !stricmpText(headerValue, "chunked")) chunked = 1;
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

// "HTTP/", a version, blanks and a three-digit status: the status, else -1.
static int statusOfLine(const char *line) {
  if (strncmp(line, "HTTP/", 5)) return -1;
  const char *version = line + 5;
  const char *blank = skipChars(version, "0123456789.");
  if (blank == version || (*blank != ' ' && *blank != '\t')) return -1;
  const char *code = skipWhite(blank);
  for (int i = 0; i < 3; i++)
    if (code[i] < '0' || code[i] > '9') return -1;
  if (code[3] && code[3] != ' ' && code[3] != '\t') return -1;
  return atoi(code);
}

int HttpClient::readHeaders(int *status, const char *urlText, Coi *item) {
  *status = 0;
  chunked = 0;
  contentLength = bodyLeft = -1;
  bodyEnded = 0;
  chunkHeld = 0;
  if (!conn) return printError("int. #175293 missing connection") + 9;
  if (!item || !item->headerTable()) return printError("out of memory, cannot read headers") + 9;
  // The head must come whole within one wait: a server trickling it cannot hold the load.
  AnswerDeadline deadline(conn);
  char *line = readLine(nullptr, 0);
  if (!line) return printNetError("http: no answer from server: %s", urlText) + 9;
  line = skipChars(line, " \t");
  if (*line == '<') {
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
  if (*status >= 400) return printError("%.40s: %s", line, urlText) + 9;
  int64_t headBytes = static_cast<int64_t>(strlen(line)) + 2;
  for (int lines = 1; (line = readLine(nullptr, 0)) && *line; lines++) {
    headBytes += static_cast<int64_t>(strlen(line)) + 2;
    bool tooLong = lines >= kAnswerLineLimit || headBytes > kAnswerByteLimit;
    if (tooLong || parseHeaderLine(line)) {
      printError("wrong http header on object: %s", urlText);
      if (tooLong) return printNote("header longer than %d bytes or %d lines\n", kAnswerByteLimit, kAnswerLineLimit) + 9;
      return printNote("header line is: %s\n", line) + 9;
    }
    if (interpretHeader(item)) return 9;
  }
  // A head that ends without its blank line was cut off: what follows is no body.
  if (!line) return (conn->broken ? 0 : printNetError("download incomplete: %s, the response head was cut off", urlText)) + 9;
  if (!chunked) bodyLeft = contentLength;
  return 0;
}

int HttpClient::redirectTarget(const char *current, const char *location, char *next) {
  char target[kHttpUrlSize];
  strcopy(target, location, sizeof target);
  replaceControlChars(target);
  // Schemes are compared without case; only http is followed, https is refused as such.
  int scheme = urlSchemeLength(target);
  for (int i = 0; i < scheme; i++) target[i] = static_cast<char>(tolower(static_cast<unsigned char>(target[i])));
  if (scheme == 5 && startsWith(target, "http:")) {
    strcopy(next, target, kHttpUrlSize);
    return 0;
  }
  if (scheme && !startsWith(target, "https:")) return printError("redirect to another protocol refused: %s", target) + 9;
  if (resolveUrl(current, target)) {
    refuseHttps(target);
    return printError("redirect failed: %s / %s", current, target) + 9;
  }
  strcopy(next, urlBuf, kHttpUrlSize);
  return 0;
}

int HttpClient::followRequests(const char *url, Coi *item, bool forBody) {
  char current[kHttpUrlSize];
  strcopy(current, url, sizeof current);
  for (int request = 0; request < kMaxRequests; request++) {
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
    char next[kHttpUrlSize];
    if (redirectTarget(current, location, next)) return 9;
    item->rename(next, nullptr);
    strcopy(current, next, sizeof current);
    printNote("redirected to %s\n", current);
    if (isArchiveName(current)) item->setIsArchive(1);
    gVisitedUrls.put(current, nullptr);
    if (parseUrl(current)) return refuseUrl(current);
    close();
    if (connect(host, port, &conn)) return printNetError("http reconnect failed: %s:%d", host, port) + 9;
  }
  return printError("http: no final answer after %d requests (redirect loop): %s", kMaxRequests, url) + 9;
}

int HttpClient::connectFirst(const char *url, char *first) {
  if (failed) return 9;
  strcopy(first, url, kHttpUrlSize);
  if (parseUrl(first)) return refuseUrl(first);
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
  printError("download has unexpected size: http://%s %lld/%lld", parsed, static_cast<long long>(stated + more),
             static_cast<long long>(stated));
  return true;
}

// Reads a chunk-size line. A last chunk written other than as a plain "0" is reported.
int HttpClient::readChunkSize(int64_t *size, bool *plainZero) {
  *size = 0;
  const char *line = readLine(nullptr, 0);
  if (!line) return printError("http read error, no chunk header") + 9;
  if (!isHexDigit(*line)) return printError("http: wrong chunk size line: \"%.60s\"", line) + 9;
  int64_t value = 0;
  for (const char *c = line; isHexDigit(*c); c++) {
    if (value > kLargestChunk) return printError("http: chunk too large: \"%.60s\"", line) + 9;
    value = value * 16 + (*c <= '9' ? *c - '0' : (*c | 0x20) - 'a' + 10);
  }
  *plainZero = !strcmp(line, "0");
  if (!value && !*plainZero) printError("unexpected last-chunk end: \"%s\"", line);
  *size = value;
  return 0;
}

// Reads one whole chunk and its line end behind the held bytes of the chunk buffer.
int HttpClient::fillChunk(int64_t size) {
  if (size > kLargestChunk - chunkHeld - 200 || size > gMemLimit)
    return printError("http: chunk too large: %lld", static_cast<long long>(size)) + 9;
  if (size > chunkCap - chunkHeld) {
    int32_t capacity = static_cast<int32_t>(chunkCap + (size - (chunkCap - chunkHeld)) + 100);
    char *grown = static_cast<char *>(realloc(chunkBuf, static_cast<size_t>(capacity) + 10));
    if (!grown) return printError("out of memory: http chunk of %lld bytes", static_cast<long long>(size)) + 9;
    chunkBuf = grown;
    chunkCap = capacity;
  }
  int64_t got = readExact(chunkBuf + chunkHeld, size);
  if (got < size)
    return printError("http: incomplete chunk read, %lld %lld", static_cast<long long>(got), static_cast<long long>(size)) + 9;
  chunkHeld += static_cast<int32_t>(size);
  readLine(nullptr, 0);
  return 0;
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
  if (bodyEnded) return 0;
  if (!chunked) {
    int64_t want = bodyLeft >= 0 && bodyLeft < size ? bodyLeft : size;
    int64_t got = want ? readExact(destination, want) : 0;
    if (got > 0) {
      if (bodyLeft >= 0) bodyLeft -= got;
      return static_cast<int>(got);
    }
    bodyEnded = 1;
    if (netStopped() || conn->broken) return -1;
    if (bodyLeft > 0)
      return printError("download incomplete: http://%s %lld/%lld", parsed, static_cast<long long>(contentLength - bodyLeft),
                        static_cast<long long>(contentLength)) - 1;
    if (!bodyLeft && unexpectedSize(contentLength)) return -1;
    return 0;
  }
  if (!chunkHeld) {
    int64_t next = 0;
    bool plainZero = false;
    if (readChunkSize(&next, &plainZero) || (next && fillChunk(next))) {
      bodyEnded = 1;
      return -1;
    }
    if (!next) {
      bodyEnded = 1;
      return 0;
    }
  }
  int n = chunkHeld < size ? chunkHeld : size;
  memcpy(destination, chunkBuf, n);
  memmove(chunkBuf, chunkBuf + n, chunkHeld - n);
  chunkHeld -= n;
  return n;
}

int HttpClient::loadWhole(const char *url, int64_t limit, char **buffer, int64_t *size) {
  *buffer = nullptr;
  *size = 0;
  char first[kHttpUrlSize];
  strcopy(first, url, sizeof first);
  if (parseUrl(first)) return refuseUrl(first);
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
  auto fail = [&bytes](int rc) {
    free(bytes);
    return rc;
  };
  // Capacities stay within limit + 10, so that the arithmetic cannot overflow.
  auto grow = [&](int64_t wanted) {
    if (wanted > limit + 10) wanted = limit + 10;
    char *grown = static_cast<char *>(realloc(bytes, static_cast<size_t>(wanted) + 10));
    if (!grown) return false;
    bytes = grown;
    capacity = wanted;
    return true;
  };
  if (!bytes) return printError("out of memory: %s", url) + 9;
  if (savedLine) {
    held = static_cast<int64_t>(strlen(savedLine));
    memcpy(bytes, savedLine, static_cast<size_t>(held));
    free(savedLine);
    savedLine = nullptr;
  }
  for (;;) {
    int64_t want;
    if (chunked) {
      bool plainZero = false;
      if (readChunkSize(&want, &plainZero)) return fail(9);
      if (!want) break;
      if (want > limit - held) return fail(printError("too large, cannot load: %s", url) + 9);
      if (want > capacity - held && !grow(capacity * 2 + want + 10)) return fail(printError("out of memory: %s", url) + 9);
    } else if (expected >= 0) {
      want = expected - held;
    } else {
      if (capacity - held < 20000 && capacity <= limit && !grow(capacity * 2))
        return fail(printError("out of memory: %s", url) + 9);
      want = capacity - held;
    }
    int64_t got = want ? readExact(bytes + held, want) : 0;
    held += got;
    if (chunked) {
      if (got < want)
        return fail(printError("http: incomplete chunk read, %lld %lld", static_cast<long long>(got),
                               static_cast<long long>(want)) + 9);
      readLine(nullptr, 0);
      continue;
    }
    if (expected < 0 && held > limit) return fail(printError("too large, cannot load: %s", url) + 9);
    if (got < want || held == expected) break;
  }
  if (netStopped() || conn->broken) return fail(9);
  if (expected >= 0 && held < expected)
    return fail(printError("download incomplete: %s %lld/%lld", url, static_cast<long long>(held),
                           static_cast<long long>(expected)) + 9);
  if (expected >= 0 && unexpectedSize(expected)) return fail(9);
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
  if (strlen(work) + strlen(link) > kHttpUrlLimit) return printError("url overflow: %.100s", link) + 9;
  snprintf(urlBuf, sizeof urlBuf, "%s%s", work, link);
  return 0;
}

void HttpClient::close() {
  if (conn) closeConnection(conn);
  conn = nullptr;
  chunkHeld = 0;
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
