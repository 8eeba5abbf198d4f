#include "net/proxy.h"

#include "core/strings.h"

char gProxyHost[90];
int32_t gProxyPort = 0;
uint8_t gProxyExplicit = 0;

int setProxy(const char *host, int32_t port) {
  strcopy(gProxyHost, host, sizeof gProxyHost);
  gProxyPort = port;
  gProxyExplicit = 1;
  return 0;
}
