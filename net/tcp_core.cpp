// The socket core of a client: its connection records, kept in step with a select set.
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/printers.h"
#include "core/sockets.h"
#include "core/strings.h"
#include "core/transfer_stats.h"
#include "net/tcp_layer.h"

TcpCore::TcpCore(const char *name) {
  // Must come before the name is set, since reset clears poolName without freeing it.
  reset();
  poolName = name ? strdup(name) : nullptr;
}

TcpCore::~TcpCore() {
  if (connCount) printError("missing shutdown() on tcpcore %p", static_cast<void *>(this));
  deleteAll();
  free(poolName);
  reset();
}

void TcpCore::reset() {
  poolName = nullptr;
  connCount = 0;
  memset(conns, 0, sizeof conns);
  readSet.count = selectSet.count = 0;
  verbose = 0;
  locks = 0;
  orphaned = 0;
}

int TcpCore::requireNetwork() const {
  if (networkStarted()) return 0;
  return printError("internal: missing tcp sysinit") + 9;
}

static int setNonBlocking(SOCKET socket) {
  u_long on = 1;
  return ioctlsocket(socket, FIONBIO, &on);
}

// Takes over the socket even on failure: every path gives it to a connection or closes it, so
// callers must not close it again.
int TcpCore::adopt(SOCKET socket, int32_t trace, TcpCon **out) {
  TcpCon *con = new (std::nothrow) TcpCon(socket, this, trace);
  if (!con) {
    closeSocket(socket, true, true);
    return printError("out of memory: tcp connection") + 9;
  }
  if (addConnection(con)) {
    // Closed before the delete, else the destructor would report a missing close.
    con->close();
    delete con;
    return 9;
  }
  *out = con;
  return 0;
}

// Returns 0, a Winsock error, kNoSocket or kConnectAborted, leaving the message for these to the
// caller; 9 means the failure has been printed already. A waitMs of 0 or less stands for
// gNetWaitSeconds.
int TcpCore::connectTo(const sockaddr_in &address, int32_t trace, const char *label, TcpCon **out, int64_t waitMs) {
  *out = nullptr;
  if (connCount > kMaxConnections - 1) return printError("too many sockets, cannot connect more") + 9;
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket == INVALID_SOCKET) return kNoSocket;
  int rc;
  {
    TransferScope scope(label);
    // Made non-blocking before the connect, so that the connect returns at once with
    // WSAEWOULDBLOCK and the wait for it can be bounded and aborted.
    rc = setNonBlocking(socket) ? WSAGetLastError() : 0;
    if (!rc && ::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == SOCKET_ERROR) {
      rc = WSAGetLastError();
      if (rc == WSAEWOULDBLOCK) {
        int wait = waitSocket(socket, true, waitMs > 0 ? waitMs : static_cast<int64_t>(gNetWaitSeconds) * 1000);
        rc = wait == 0 ? 0 : wait == 1 ? WSAETIMEDOUT : wait == 2 ? kConnectAborted : WSAGetLastError();
      }
    }
    // A refused connect is reported as an error of the socket, not by select.
    int error = 0, length = sizeof error;
    // For a refused connect the wait ends with 0, so rc is 0 here and SO_ERROR supplies the real
    // code, such as 10061.
    if (!rc && !getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&error), &length) && error)
      rc = error;
  }
  if (rc) {
    closesocket(socket);
    return rc;
  }
  return adopt(socket, trace, out) ? 9 : 0;
}

int TcpCore::connect(const char *host, int port, TcpCon **out, int64_t waitMs) {
  *out = nullptr;
  if (requireNetwork()) return 9;
  if (connCount > kMaxConnections - 1) return printError("too many sockets, cannot connect more") + 9;
  struct hostent *entry = resolveHost(host);
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) return printError("cannot get host\n") + 9;
  sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  // Only the first address of the host is tried, and only IPv4.
  memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
  // Neither 9 nor an abort adds a message: the first has been reported, the second is the user's
  // own stop.
  switch (int rc = connectTo(address, kTraceConnect, "connect tcp", out, waitMs)) {
    case 0:
    case 9:
    case kConnectAborted: return rc ? 9 : 0;
    case kNoSocket: return printError("cannot create socket") + 9;
    case WSAETIMEDOUT: return printError("cannot connect to %s:%u, no answer within %d s\n", host, port, gNetWaitSeconds) + 9;
    default: return printError("cannot connect to %s:%u, rc %d\n", host, port, rc) + 9;
  }
}

int TcpCore::listen(int port, TcpCon **out) {
  *out = nullptr;
  if (requireNetwork()) return 9;
  if (connCount > kMaxConnections - 1) return printError("too many sockets, cannot create server socket\n") + 9;
  SOCKET socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket == INVALID_SOCKET) return printError("cannot create socket on port %u", port) + 9;
  sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<u_short>(port));
  int length = sizeof address;
  int rc = 0;
  // The first step that fails ends the chain; the socket belongs to no TcpCon yet, so it is closed
  // directly below.
  if (bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address))
    rc = printError("cannot bind socket on port %u", port) + 9;
  else if (getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length))
    rc = printError("getsockname failed, %d\n", WSAGetLastError()) + 9;
  else if (setNonBlocking(socket) || ::listen(socket, 4))
    rc = printError("cannot listen on port %u", port) + 9;
  if (rc) {
    closesocket(socket);
    return rc;
  }
  return adopt(socket, kTraceListen, out);
}

int TcpCore::accept(TcpCon *server, TcpCon **out) {
  *out = nullptr;
  if (requireNetwork()) return 9;
  if (connCount > kMaxConnections - 1) return printError("too many sockets, cannot accept more") + 9;
  SOCKET socket = INVALID_SOCKET;
  {
    TransferScope scope("tcp accept");
    if (!waitSocket(server->sock, false, static_cast<int64_t>(gNetWaitSeconds) * 1000))
      socket = ::accept(server->sock, nullptr, nullptr);
  }
  if (socket == INVALID_SOCKET) return printError("accept failed (%d)", WSAGetLastError()) + 9;
  // The bounded waits in receiveSome and send rely on WSAEWOULDBLOCK, so an accepted socket is
  // made non-blocking like the others.
  if (setNonBlocking(socket)) {
    closesocket(socket);
    return printError("accept failed (%d)", WSAGetLastError()) + 9;
  }
  return adopt(socket, kTraceAccept, out);
}

// Gives the ready connection that was added first, or only wanted when that is passed. Returns 1
// when sockets are ready but not the wanted one, 9 on abort, timeout or failure. The connection
// stays the core's.
int TcpCore::select(TcpCon **out, TcpCon *wanted) {
  *out = nullptr;
  TransferScope scope("tcp select");
  int64_t start = getTickCount64(), limit = static_cast<int64_t>(gNetWaitSeconds) * 1000;
  int rc = 0;
  while (rc == 0) {
    if (gAbortFlag.load(std::memory_order_relaxed)) return 9;
    if (getTickCount64() - start >= limit) return printError("select() found no data within %d s", gNetWaitSeconds) + 9;
    // select overwrites its set with the ready sockets, so each round starts from a fresh copy of
    // readSet. The half-second slice bounds how long an abort goes unnoticed.
    selectSet = readSet;
    timeval slice = {0, 500000};
    // The cast needs the set to be laid out as Winsock's fd_set, the count before the sockets.
    rc = ::select(0, reinterpret_cast<fd_set *>(&selectSet), nullptr, nullptr, &slice);
  }
  if (rc < 0) return printError("select() failed, %d", WSAGetLastError()) + 9;
  for (int i = 0; i < connCount; i++) {
    TcpCon *con = conns[i];
    if (!__WSAFDIsSet(con->sock, reinterpret_cast<fd_set *>(&selectSet))) continue;
    if (wanted && con != wanted) continue;
    *out = con;
    return 0;
  }
  return 1;
}

// The core owns con only after a result of 0; on 9 the caller must dispose of it, as adopt does.
int TcpCore::addConnection(TcpCon *con) {
  if (connCount > kMaxConnections - 1) return printError("internal: too many connections") + 9;
  conns[connCount++] = con;
  if (readSet.count < kSocketSetSize) readSet.sockets[readSet.count++] = con->sock;
  return 0;
}

int TcpCore::removeConnection(TcpCon *con) {
  // The socket is looked up by con->sock, so this must run before close() replaces that with
  // INVALID_SOCKET.
  for (u_int i = 0; i < readSet.count; i++) {
    if (readSet.sockets[i] != con->sock) continue;
    memmove(&readSet.sockets[i], &readSet.sockets[i + 1], (readSet.count - i - 1) * sizeof(SOCKET));
    readSet.count--;
    break;
  }
  for (int i = 0; i < connCount; i++) {
    if (conns[i] != con) continue;
    // Closes the gap and keeps the order: removing the second of three has i = 1, moves one
    // pointer down and clears the last slot.
    memmove(&conns[i], &conns[i + 1], (connCount - i - 1) * sizeof(TcpCon *));
    conns[--connCount] = nullptr;
    return 0;
  }
  return printError("internal: cannot remove connection %p", static_cast<void *>(con)) + 9;
}

int TcpCore::closeConnection(TcpCon *con) {
  // Taken out first, while con still has its socket and is still valid.
  removeConnection(con);
  con->close();
  delete con;
  return 0;
}

// Each removal shifts the next connection into conns[0], so the loop runs until none is left.
void TcpCore::closeAll() {
  while (connCount) closeConnection(conns[0]);
}

void TcpCore::deleteAll() {
  // Unlike closeAll, this leaves the closing to the TcpCon destructor, which reports each socket
  // that is still open.
  for (int i = 0; i < connCount; i++) delete conns[i];
  memset(conns, 0, sizeof conns);
  connCount = 0;
  readSet.count = selectSet.count = 0;
}
