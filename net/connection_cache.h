#pragma once
// The pool of HTTP and FTP clients, one per server (host and port), at most ten, so that a
// client's state lasts from one item to the next: an FTP login, an HTTP host that needs GET
// or cannot be reached. Items hold a client while they use it (at most two holders); the
// pool is closed when a load ends.
#include <cstdint>

#include "core/key_map.h"
#include "net/tcp_layer.h"

struct HttpClient;
struct FtpClient;

enum { kPoolSize = 10 };

struct ConnectionCache {
  KeyMap clients;  // pool name to client (the name's scheme tells its kind)
  uint64_t insertCount;
  StringMap ages;  // insertion number to pool name; the smallest is the oldest

  ConnectionCache();
  ~ConnectionCache();
  ConnectionCache(const ConnectionCache &) = delete;
  ConnectionCache &operator=(const ConnectionCache &) = delete;

  // The client of the pool name, locked for the caller, or null.
  HttpClient *getHttp(const char *name);
  FtpClient *getFtp(const char *name);
  int evictOldest();
  // Closes and deletes a client nobody holds; a held one is let go of, and its last holder
  // deletes it.
  void closeEntry(TcpCore *client);
  void closeAll();
  int closeConnections();
  int releaseHttp(HttpClient *client);
  int releaseFtp(FtpClient *client);

 private:
  TcpCore *getClient(const char *name, bool http);
  int release(TcpCore *client);
};

extern ConnectionCache gConnectionCache;

// Drops one holder of a client; a client the pool let go of goes with its last holder.
void unlockClient(TcpCore *client);

// Closes the connection in the slot when the request that made it returns.
struct ConAutoClose {
  int32_t placeLine;
  TcpCore *core;
  TcpCon **slot;

  ConAutoClose(int32_t place, TcpCore *owner, TcpCon **connection) : placeLine(place), core(owner), slot(connection) {}
  ~ConAutoClose();
  ConAutoClose(const ConAutoClose &) = delete;
  ConAutoClose &operator=(const ConAutoClose &) = delete;
};
