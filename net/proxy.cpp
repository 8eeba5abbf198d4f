/*
 * Keeps the proxy in globals that both the option and the environment fill through setProxy, which
 * raises the flag that stops further lookups in the environment.
 */
#include "net/proxy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/strings.h"

char gProxyHost[100];
int32_t gProxyPort = -1;
uint8_t gProxyExplicit = 0;

int setProxy(const char *host, int32_t port) {
  strcopy(gProxyHost, host, 90);
  gProxyPort = port;
  gProxyExplicit = 1;
  return 0;
}

int setProxyText(const char *text) {
  char host[190];
  strcopy(host, text, sizeof host);
  int32_t port = 0;
  if (char *colon = strchr(host, ':')) {
    *colon = 0;
    port = atoi(colon + 1);
  }
  return setProxy(host, port);
}

void takeProxyFromEnvironment() {
  // Cleared first, so that a missing variable leaves port 0 and not -1.
  gProxyHost[0] = 0;
  gProxyPort = 0;
  const char *text = getenv("PXK_PROXY");
  if (!text) return;
  setProxyText(text);
  printf("using proxy %s port %d\n", gProxyHost, gProxyPort);
}
