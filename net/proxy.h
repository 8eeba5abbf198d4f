#pragma once
// The network layer's HTTP proxy: set by the option "-proxy", else the network start-up
// reads the environment variable PXK_PROXY until it has found one there.
#include <cstdint>

extern char gProxyHost[100];  // at most 89 characters; empty: no proxy
extern int32_t gProxyPort;    // -1 until the network has started
extern uint8_t gProxyExplicit;  // set by setProxy: PXK_PROXY is no longer read

int setProxy(const char *host, int32_t port);
// Splits "host:port" at its first ':' (port 0 without one) and sets the proxy.
int setProxyText(const char *text);
// Called by the network start while no proxy was set: no proxy, unless PXK_PROXY names one.
void takeProxyFromEnvironment();
