#include "net/url_parts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/printers.h"
#include "core/strings.h"

namespace {

// Longest reference resolve takes: a header line.
const int kReferenceLimit = 4096;

// Takes an unsigned char so that bytes from 0x80 up do not turn negative and count as below 0x20.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool isHostChar(unsigned char c) { return isalnum(c) || c == '-' || c == '.' || c == '_'; }

// The URL for a message, its control characters shown as '?'.
const char *shownUrl(const char *url, char *buffer, int size) {
  // The result is the caller's buffer, so it lives only as long as that does.
  strcopy(buffer, url, size);
  for (char *c = buffer; *c; c++)
    if (isControl(static_cast<unsigned char>(*c))) *c = '?';
  return buffer;
}

// "1" to "65535" and nothing else.
bool isPort(const char *text, int length, int32_t *port) {
  // Five digits at most keep the value at or below 99999, so the sum cannot overflow. An empty
  // text is refused here too.
  if (length < 1 || length > 5) return false;
  int32_t value = 0;
  for (int i = 0; i < length; i++) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  *port = value;
  // The number is stored before this range test, so *port may have changed even when the answer is
  // false, as with "70000".
  return value >= 1 && value <= 65535;
}

// The parts of a URL or reference (RFC 3986): each a start and a length; a part that is
// absent has a null start.
struct Parts {
  // The pointers lead into the split text, which must outlive the Parts; no part is terminated at
  // its own end, so its length has to be used. An empty part differs from an absent one: a lone
  // "?" is a query of length 1.
  const char *scheme;
  int schemeLength;  // with its ':'
  const char *authority;
  int authorityLength;  // without the "//"
  const char *path;
  int pathLength;
  const char *query;
  int queryLength;  // with its '?'
};

Parts splitReference(const char *text) {
  Parts parts = {};
  int scheme = urlSchemeLength(text);
  if (scheme) {
    parts.scheme = text;
    parts.schemeLength = scheme;
  }
  const char *p = text + scheme;
  if (p[0] == '/' && p[1] == '/') {
    parts.authority = p + 2;
    parts.authorityLength = static_cast<int>(strcspn(parts.authority, "/?#"));
    p = parts.authority + parts.authorityLength;
  }
  parts.path = p;
  parts.pathLength = static_cast<int>(strcspn(p, "?#"));
  p += parts.pathLength;
  if (*p == '?') {
    parts.query = p;
    parts.queryLength = static_cast<int>(strcspn(p, "#"));
  }
  return parts;
}

// Appends length bytes of the text; false when the buffer is full.
bool append(char *buffer, int size, int *used, const char *text, int length) {
  // With >= one byte stays free for the terminator. A text that does not fit is not written in
  // part: buffer and *used stay as they were.
  if (*used + length >= size) return false;
  memcpy(buffer + *used, text, length);
  *used += length;
  buffer[*used] = 0;
  return true;
}

// Drops the last segment and its '/' from the output path.
void dropLastSegment(char *out, int *used) {
  while (*used > 0 && out[*used - 1] != '/') (*used)--;
  // Takes the '/' as well: "/a/b" becomes "/a", and "/a" becomes empty. An empty path stays empty,
  // so ".." cannot climb above the root.
  if (*used > 0) (*used)--;
  out[*used] = 0;
}

// Room for the longest merge: two texts of at most 4095 characters, a '/' and the terminator make
// 8192 bytes, below the 8196 here.
const int kPathSize = 2 * kReferenceLimit + 4;

// RFC 3986 section 5.2.4 on the path (kPathSize) in place; the result is never longer.
void removeDotSegments(char *path) {
  // Input is consumed from the front while finished segments collect in out. "/a/b/../c" copies
  // "/a" and "/b", drops "/b" at "/../", then copies "/c", which gives "/a/c".
  char *in = path;
  char out[kPathSize];
  int used = 0;
  out[0] = 0;
  while (*in) {
    if (!strncmp(in, "../", 3)) {
      in += 3;
    } else if (!strncmp(in, "./", 2)) {
      in += 2;
    } else if (!strncmp(in, "/./", 3)) {
      in += 2;
    } else if (!strcmp(in, "/.")) {
      // Leaves "/" as the remaining input, which the next round copies: "/a/." ends as "/a/".
      in[1] = 0;
    } else if (!strncmp(in, "/../", 4)) {
      in += 3;
      dropLastSegment(out, &used);
    } else if (!strcmp(in, "/..")) {
      in += 2;
      // Turns the last dot into the '/' that remains as input, so "/a/b/.." ends as "/a/" and
      // keeps its closing slash.
      in[0] = '/';
      dropLastSegment(out, &used);
    } else if (!strcmp(in, ".") || !strcmp(in, "..")) {
      in += strlen(in);
    } else {
      // Counts the first character apart from the search, so a leading '/' belongs to its segment
      // and each round moves on by at least one byte. Names such as "/.x" also come here, since
      // the tests above want whole dot segments.
      int segment = static_cast<int>(strcspn(in + 1, "/")) + 1;
      memcpy(out + used, in, segment);
      used += segment;
      in += segment;
    }
  }
  // memcpy above sets no terminator, so the copy back needs this one.
  out[used] = 0;
  memcpy(path, out, used + 1);
}

// The merged path of a relative reference on the base (RFC 3986 section 5.2.3).
void mergePaths(const Parts &base, const Parts &reference, char *out, int size) {
  int used = 0;
  out[0] = 0;
  if (base.authority && !base.pathLength) {
    append(out, size, &used, "/", 1);
  } else {
    // Keeps the base up to and including its last '/': "/d/e" with the reference "x" becomes
    // "/d/x". A base path without any '/' contributes nothing.
    int keep = base.pathLength;
    while (keep > 0 && base.path[keep - 1] != '/') keep--;
    append(out, size, &used, base.path, keep);
  }
  append(out, size, &used, reference.path, reference.pathLength);
}

}  // namespace

int refuseLongUrl(const char *url) {
  // Callers return this as their status; it is 9 only as long as printError itself returns 0, and
  // the other refusals count on the same.
  return printError("url overflow, longer than %d characters: %.100s...", kUrlPartLimit, url) + 9;
}

int splitUrl(const char *url, const char *scheme, int32_t defaultPort, char *parsed, char *host, int32_t *port,
             const char **path) {
  size_t schemeLength = strlen(scheme);
  // Silent, so that a caller can try the URL with another scheme.
  if (strncmp(url, scheme, schemeLength)) return 9;
  const char *rest = url + schemeLength;
  // Measured before anything is copied: at most 290 characters then go into parsed, which has 300
  // bytes.
  if (strlen(rest) > kUrlPartLimit) return refuseLongUrl(url);
  char shown[kUrlPartSize + 10];
  for (const char *c = rest; *c; c++)
    if (isControl(static_cast<unsigned char>(*c)))
      return printError("control character in URL: %s", shownUrl(url, shown, sizeof shown)) + 9;
  strcopy(parsed, rest, kUrlPartSize);
  // Only this stretch is searched for '@', so "h/a@b" passes while "u@h/a" is refused.
  int authority = static_cast<int>(strcspn(parsed, "/?#"));
  // The user part is never taken for a host, and never shown.
  if (const char *at = static_cast<const char *>(memchr(parsed, '@', authority)))
    return printError("user names in URLs are not supported: %s%s", scheme, at + 1) + 9;
  // Has to come before the host is cut at ':', as "[::1]" would otherwise leave "[" as its host
  // and be reported as a bad one.
  if (parsed[0] == '[') return printError("IPv6 addresses in URLs are not supported: %s", url) + 9;
  int hostLength = static_cast<int>(strcspn(parsed, ":/?#"));
  if (!hostLength) return printError("no host in URL: %s", url) + 9;
  for (int i = 0; i < hostLength; i++)
    if (!isHostChar(static_cast<unsigned char>(parsed[i]))) return printError("bad host in URL: %s", url) + 9;
  strcopy(host, parsed, hostLength + 1);
  *port = defaultPort;
  // For "h:8080/x" the host length is 1 and the authority 6, which leaves 4 characters for the
  // port. "h:" leaves none and is refused instead of taking the default.
  if (parsed[hostLength] == ':' &&
      !isPort(parsed + hostLength + 1, authority - hostLength - 1, port))
    return printError("bad port in URL: %s", url) + 9;
  // "h/a?b" gives the path "a?b", "h?b" gives "?b" and "h" an empty text. The pointer is valid
  // only while the caller keeps parsed.
  const char *end = parsed + authority;
  *path = *end == '/' ? end + 1 : end;
  return 0;
}

// The length of the URL up to and including the '/' after its host, 0 without one.
static int hostPrefixLength(const char *url) {
  if (strncmp(url, "http://", 7)) return 0;
  const char *slash = strchr(url + 7, '/');
  return slash ? static_cast<int>(slash - url) + 1 : 0;
}

bool sameWebHost(const char *a, const char *b, int *length) {
  int first = hostPrefixLength(a), second = hostPrefixLength(b);
  *length = first;
  return first && first == second && !strncmp(a, b, first);
}

int urlSchemeLength(const char *text) {
  // The first character must be a letter, so "1a:" has no scheme, and neither has a reference that
  // begins with '/', '?' or '#'.
  if (!isalpha(static_cast<unsigned char>(text[0]))) return 0;
  const char *c = text + 1;
  while (isalnum(static_cast<unsigned char>(*c)) || *c == '+' || *c == '-' || *c == '.') c++;
  return *c == ':' ? static_cast<int>(c - text) + 1 : 0;
}

int encodeUnsafeChars(const char *url, char *out, int size) {
  // Without a single byte not even the terminator could be stored.
  if (size < 1) return 9;
  int used = 0, rc = 0;
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(url); *c && !rc; c++) {
    bool unsafe = *c == ' ' || isControl(*c);
    // Asks for the whole escape plus the terminator, so a "%20" is never cut in the middle when
    // space runs out.
    if (used + (unsafe ? 3 : 1) >= size) {
      rc = 9;
    } else if (unsafe) {
      // Reading the text as unsigned bytes keeps %02X at two digits. A '%' already in the URL is
      // copied as it is, so existing escapes are not encoded twice.
      snprintf(out + used, 4, "%%%02X", *c);
      used += 3;
    } else {
      out[used++] = static_cast<char>(*c);
    }
  }
  out[used] = 0;
  return rc;
}

int resolveReference(const char *base, const char *reference, char *out, int size) {
  // These limits are what the sizes of path and target below rely on; the longest text taken has
  // 4095 characters.
  if (strlen(base) >= kReferenceLimit || strlen(reference) >= kReferenceLimit) return 9;
  Parts b = splitReference(base), r = splitReference(reference);
  // A reference with its own scheme does not inherit the base's host even when it names none, as
  // in "mailto:x".
  const Parts &authorityFrom = r.scheme || r.authority ? r : b;
  const Parts &schemeFrom = r.scheme ? r : b;
  char path[kPathSize];
  int used = 0;
  path[0] = 0;
  const Parts *query = &r;
  if (r.scheme || r.authority || (r.pathLength && r.path[0] == '/')) {
    append(path, sizeof path, &used, r.path, r.pathLength);
  } else if (!r.pathLength) {
    append(path, sizeof path, &used, b.path, b.pathLength);
    if (!r.query) query = &b;
  } else {
    mergePaths(b, r, path, sizeof path);
  }
  removeDotSegments(path);
  char target[3 * kReferenceLimit];
  used = 0;
  target[0] = 0;
  bool fits = append(target, sizeof target, &used, schemeFrom.scheme, schemeFrom.schemeLength);
  // Must run while target holds nothing but the scheme; later it would also change the case of
  // host and path.
  for (int i = 0; i < used; i++) target[i] = static_cast<char>(tolower(static_cast<unsigned char>(target[i])));
  if (authorityFrom.authority)
    fits = fits && append(target, sizeof target, &used, "//", 2) &&
           append(target, sizeof target, &used, authorityFrom.authority, authorityFrom.authorityLength);
  fits = fits && append(target, sizeof target, &used, path, static_cast<int>(strlen(path)));
  if (query->query) fits = fits && append(target, sizeof target, &used, query->query, query->queryLength);
  // Encoding comes last because it can make the text three times as long; out alone then decides
  // whether the result fits.
  return fits ? encodeUnsafeChars(target, out, size) : 9;
}
