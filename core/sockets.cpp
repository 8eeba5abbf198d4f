/*
 * Starts and stops Winsock and turns host names into host entries. gSocketsStarted keeps start and
 * cleanup paired. resolveHost uses localAddress to complete a bare number; other names go straight
 * to the lookup, so initSockets must have run before the system is asked.
 */
#include "core/sockets.h"

#include <cstdio>
#include <cstring>

#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"

HostLookup gHostLookup = nullptr;

static bool gSocketsStarted = false;
static char gLocalAddress[190];

static struct hostent *lookupHost(const char *name) { return gHostLookup ? gHostLookup(name) : gethostbyname(name); }

int initSockets() {
  if (gSocketsStarted) return 0;
  WSADATA info;
  if (WSAStartup(MAKEWORD(1, 1), &info)) return printError("WSAStartup failed\n") + 9;
  gSocketsStarted = true;
  return 0;
}

void cleanupSockets() {
  if (gSocketsStarted) WSACleanup();
  gSocketsStarted = false;
}

bool socketsStarted() { return gSocketsStarted; }

void closeSocket(SOCKET socket, bool stopReceiving, bool stopSending) {
  int how = stopReceiving && stopSending ? SD_BOTH : stopSending ? SD_SEND : SD_RECEIVE;
  shutdown(socket, how);
  closesocket(socket);
}

const char *localAddress(int *flag, unsigned port) {
  gLocalAddress[0] = 0;
  // A failed start needs no test here: gethostname then fails too and the empty text is returned.
  initSockets();
  char host[256];
  struct hostent *entry = gethostname(host, sizeof host) ? nullptr : lookupHost(host);
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) return gLocalAddress;
  struct in_addr address;
  memcpy(&address, entry->h_addr_list[0], sizeof address);
  // The result stays in a static buffer until the next call, which resolveHost may also make.
  strcopy(gLocalAddress, inet_ntoa(address), sizeof gLocalAddress);
  if (*flag != 1) {
    if (port) strcatf(gLocalAddress, sizeof gLocalAddress, ":%u", port);
    *flag = 1;
  }
  return gLocalAddress;
}

struct hostent *resolveHost(const char *name) {
  const char *digits = name[0] == '.' ? name + 1 : name;
  char expanded[190];
  if (*digits && isAllDigits(digits) && !gOptions.noIpExpansion) {
    // Flag 1 keeps localAddress from appending a port.
    int flag = 1;
    strcopy(expanded, localAddress(&flag, 0), sizeof expanded);
    char *cut = expanded;
    for (int dots = 0; dots < 3 && cut; dots++) {
      cut = strchr(cut, '.');
      if (cut) cut++;
    }
    // The digits replace what follows the third dot. Without a local address cut is null and the
    // number is looked up as given.
    if (cut) {
      strcopy(cut, digits, static_cast<int>(sizeof expanded - (cut - expanded)));
      name = expanded;
      if (gOptions.showIp) printNote("[nopre] [using %s]\n", name);
    }
  }
  return lookupHost(name);
}
