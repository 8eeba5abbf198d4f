#pragma once
// The parts of http:// and ftp:// URLs that the clients and the network items need.
#include <cstdint>

enum { kUrlPartSize = 300, kUrlPartLimit = 290 };

// Splits a URL of the scheme ("http://", "ftp://"; exact case): the text after the scheme
// goes into parsed (kUrlPartSize), the host (up to ':', '/', '?' or '#') into host
// (kUrlPartSize), the port after a ':' (defaultPort without one), and path points into parsed
// after the first '/' behind the host (at a '?' or '#' right after the host; an empty text
// without any). 9 for another scheme (nothing said). A URL of the scheme that names nothing
// this client may ask for is refused with one line that says why, also 9: more than 290
// characters after the scheme, a control character, a user name, an IPv6 literal, no host or
// a host of other characters than letters, digits, '-', '.' and '_', a port that is not 1 to
// 65535 written in digits. A URL is never shortened.
int splitUrl(const char *url, const char *scheme, int32_t defaultPort, char *parsed, char *host, int32_t *port,
             const char **path);
// "url overflow ..." for a URL beyond the limit; 9.
int refuseLongUrl(const char *url);
// True when both URLs begin with "http://" and name the same host (and port): the texts up
// to and including the '/' after the host are equal; that length goes to *length.
bool sameWebHost(const char *a, const char *b, int *length);
// The length of the scheme and its ':' at the start of a URL or link ("mailto:" gives 7),
// 0 when it has none: a letter, then letters, digits, '+', '-' or '.', then ':'.
int urlSchemeLength(const char *text);
// The URL with its blanks and control characters percent-encoded into out (size), so that no
// URL carries one into a request line or a name; 0, or 9 when it does not fit (out then
// holds as much as fits).
int encodeUnsafeChars(const char *url, char *out, int size);
// The target of a reference (a redirect's Location) on the base URL as RFC 3986 resolves it:
// a scheme of its own, "//host" with the base's scheme, a query alone on the base's path, or
// a path; dot segments removed, the fragment dropped, the scheme in lower case, blanks and
// control characters percent-encoded. 0, or 9 when it does not fit into out (size).
int resolveReference(const char *base, const char *reference, char *out, int size);
