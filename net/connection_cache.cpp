/*
 * Keeps HTTP and FTP clients alive between requests under a pool name whose scheme picks the
 * class. getClient finds a client or makes one, evicting the oldest first when the pool is full,
 * and hands it out with a lock added. The clients and ages maps describe the same set, so
 * inserting or evicting changes both. A client closed while locked is only marked orphaned, and
 * unlockClient deletes it when the last lock goes.
 */
#include "net/connection_cache.h"

#include <cstring>
#include <new>

#include "core/init_order.h"
#include "core/printers.h"
#include "core/strings.h"
#include "net/ftp_client.h"
#include "net/http_client.h"

PXK_LIB_GLOBAL ConnectionCache gConnectionCache;

static bool isHttpName(const char *name) { return startsWith(name, "http://"); }
static bool isFtpName(const char *name) { return startsWith(name, "ftp://"); }

// Closes a client's connections and deletes it as what its name says it is.
static void destroyClient(TcpCore *client) {
  // A null name becomes "", matches neither scheme and ends in the error branch, where the client
  // is reported but not deleted.
  const char *name = client->name() ? client->name() : "";
  if (isHttpName(name)) {
    HttpClient *http = static_cast<HttpClient *>(client);
    http->close();
    http->closeAll();
    // Deleting through the derived type runs that type's destructor whatever the base declares.
    delete http;
  } else if (isFtpName(name)) {
    FtpClient *ftp = static_cast<FtpClient *>(client);
    ftp->logout();
    ftp->closeAll();
    delete ftp;
  } else {
    printError("wrong cache entry type: %s %p", name, static_cast<void *>(client));
  }
}

void unlockClient(TcpCore *client) {
  // A client still in the pool stays alive at zero locks, ready for the next getClient. An
  // orphaned one may be gone after this call, so the caller must not touch it again.
  if (client->unlock() <= 0 && client->orphaned) destroyClient(client);
}

ConnectionCache::ConnectionCache() : insertCount(0) { clients.setCaseSensitive(1); }

ConnectionCache::~ConnectionCache() { closeAll(); }

TcpCore *ConnectionCache::getClient(const char *name, bool http) {
  if (!(http ? isHttpName(name) : isFtpName(name))) return nullptr;
  if (TcpCore *client = static_cast<TcpCore *>(clients.get(name))) {
    if (client->lockCount() > 1) {
      printError("too many locks on connection: %s (%d)", name, client->lockCount());
      return nullptr;
    }
    client->lock();
    return client;
  }
  evictOldest();
  TcpCore *client = http ? static_cast<TcpCore *>(new (std::nothrow) HttpClient(name))
                         : static_cast<TcpCore *>(new (std::nothrow) FtpClient(name));
  if (!client) return nullptr;
  // Both maps must hold the entry or neither: if the second insertion fails, the first is undone.
  // insertCount rises only after both succeeded.
  if (clients.put(name, client) || ages.putNum(static_cast<int64_t>(insertCount), name)) {
    clients.remove(name);
    destroyClient(client);
    return nullptr;
  }
  insertCount++;
  client->lock();
  return client;
}

HttpClient *ConnectionCache::getHttp(const char *name) { return static_cast<HttpClient *>(getClient(name, true)); }

FtpClient *ConnectionCache::getFtp(const char *name) { return static_cast<FtpClient *>(getClient(name, false)); }

int ConnectionCache::evictOldest() {
  if (clients.size() < kPoolSize) return 0;
  int64_t number = 0;
  const char *oldest = ages.numKeyAt(0, &number);
  if (!oldest) return printError("int. #267281138") + 9;
  TcpCore *client = static_cast<TcpCore *>(clients.get(oldest));
  if (!client) return printError("int. #267281139") + 9;
  // A held client stays; the pool then grows beyond its size until the holder lets go.
  if (client->lockCount() >= 1) return printError("connection cache overflow, %d %d", clients.size(), client->lockCount()) + 9;
  closeEntry(client);
  // The name was handed out by ages, so its entry there is removed last, after the final use of
  // the name.
  if (clients.remove(oldest)) printError("int. #267281208");
  ages.removeNum(number);
  return 0;
}

void ConnectionCache::closeEntry(TcpCore *client) {
  if (client->lockCount() > 0) {
    printError("connection in use, cannot close: %s %p %d", client->name(), static_cast<void *>(client), client->lockCount());
    client->orphaned = 1;
    return;
  }
  destroyClient(client);
}

void ConnectionCache::closeAll() {
  // Held clients are only orphaned here, so clearing the maps does not lose them: their holders
  // still end them through unlockClient.
  for (int i = 0; i < clients.size(); i++) closeEntry(static_cast<TcpCore *>(clients.at(i)));
  clients.clear();
  ages.clear();
}

// Closes connections only: the clients, their locks and both maps stay. The answer counts pooled
// clients, not closed connections.
int ConnectionCache::closeConnections() {
  for (int i = 0; i < clients.size(); i++) {
    TcpCore *client = static_cast<TcpCore *>(clients.at(i));
    // The clients' own connection pointers go first, so none of them points at a closed one.
    if (isHttpName(client->name())) static_cast<HttpClient *>(client)->close();
    if (isFtpName(client->name())) static_cast<FtpClient *>(client)->logout();
    client->closeAll();
  }
  return clients.size();
}

int ConnectionCache::release(TcpCore *client) {
  // Read before the unlock, which may delete the client.
  int count = client->lockCount();
  int rc = count != 2 ? printError("unexpected refcnt on client: %s %d", client->name(), count) + 9 : 0;
  unlockClient(client);
  return rc;
}

int ConnectionCache::releaseHttp(HttpClient *client) { return release(client); }

int ConnectionCache::releaseFtp(FtpClient *client) { return release(client); }

ConAutoClose::~ConAutoClose() {
  // The slot is read when the scope ends, so the request may fill it after this object was made.
  if (!*slot) {
    printError("unexpected NULL ptr on ConAutoClose, line %d", placeLine);
    return;
  }
  core->closeConnection(*slot);
  *slot = nullptr;
}
