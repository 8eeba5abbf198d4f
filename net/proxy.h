#pragma once
// The network layer's proxy: set by the option "-proxy", else the network start-up reads
// the environment variable PXK_PROXY.
#include <cstdint>

extern char gProxyHost[90];
extern int32_t gProxyPort;
extern uint8_t gProxyExplicit;  // set by setProxy: PXK_PROXY is no longer read

int setProxy(const char *host, int32_t port);
