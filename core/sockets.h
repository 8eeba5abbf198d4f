#pragma once
// Socket start-up and host names for the network clients.
#include <winsock2.h>

// Starts Winsock 1.1 once per process; 9 when that fails (reported).
int initSockets();
// Stops the socket library when initSockets started it.
void cleanupSockets();
bool socketsStarted();
// Shuts the socket down (receiving, sending or both; receiving when neither is set), closes it.
void closeSocket(SOCKET socket, bool stopReceiving, bool stopSending);
// The first IPv4 address of the local host as dotted text, empty without one. While *flag
// is not 1 ":port" is appended (nothing for port 0) and *flag becomes 1.
const char *localAddress(int *flag, unsigned port);
// The host entry of a name; a number alone names that host of the local /24 network.
struct hostent *resolveHost(const char *name);

// Test seam for the system's host lookup: when set, it answers instead.
typedef struct hostent *(*HostLookup)(const char *name);
extern HostLookup gHostLookup;
