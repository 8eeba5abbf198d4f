#include "net/url_parts.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/strings.h"

int splitUrl(const char *url, const char *scheme, int32_t defaultPort, char *parsed, char *host, int32_t *port,
             const char **path) {
  size_t schemeLength = strlen(scheme);
  if (strncmp(url, scheme, schemeLength)) return 9;
  strcopy(parsed, url + schemeLength, kUrlPartLimit + 1);
  int hostLength = static_cast<int>(strcspn(parsed, "/:"));
  strcopy(host, parsed, hostLength + 1);
  *port = parsed[hostLength] == ':' ? atoi(parsed + hostLength + 1) : defaultPort;
  const char *slash = strchr(parsed, '/');
  *path = slash ? slash + 1 : "";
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
  if (!isalpha(static_cast<unsigned char>(text[0]))) return 0;
  const char *c = text + 1;
  while (isalnum(static_cast<unsigned char>(*c)) || *c == '+' || *c == '-' || *c == '.') c++;
  return *c == ':' ? static_cast<int>(c - text) + 1 : 0;
}

void replaceControlChars(char *url) {
  for (char *c = url; *c; c++)
    if (static_cast<unsigned char>(*c) < 0x20) *c = '_';
}
