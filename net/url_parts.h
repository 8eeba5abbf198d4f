#pragma once
// The parts of http:// and ftp:// URLs that the clients and the network items need.
#include <cstdint>

enum { kUrlPartSize = 300, kUrlPartLimit = 290 };

// Splits a URL of the scheme ("http://", "ftp://"; exact case): at most 290 characters after
// the scheme are copied into parsed (kUrlPartSize), the host up to the first '/' or ':' into
// host (kUrlPartSize), the port after a ':' (defaultPort without one), and path points into
// parsed after the first '/' (an empty text without one). 9 for another scheme.
int splitUrl(const char *url, const char *scheme, int32_t defaultPort, char *parsed, char *host, int32_t *port,
             const char **path);
// True when both URLs begin with "http://" and name the same host (and port): the texts up
// to and including the '/' after the host are equal; that length goes to *length.
bool sameWebHost(const char *a, const char *b, int *length);
// The length of the scheme and its ':' at the start of a URL or link ("mailto:" gives 7),
// 0 when it has none: a letter, then letters, digits, '+', '-' or '.', then ':'.
int urlSchemeLength(const char *text);
// Control characters become '_', so that no URL carries one into a request or a name.
void replaceControlChars(char *url);
