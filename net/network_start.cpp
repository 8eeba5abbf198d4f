// Start and stop of the socket library for the network clients.
#include "core/sockets.h"
#include "net/proxy.h"
#include "net/tcp_layer.h"

int startNetwork() {
  if (initSockets()) return 9;
  if (!gProxyExplicit) takeProxyFromEnvironment();
  return 0;
}

void stopNetwork() { cleanupSockets(); }

bool networkStarted() { return socketsStarted(); }
