// The pool of HTTP and FTP clients: eviction order, names with and without port, holder
// limits, overflow while the oldest is held, and closing with held clients.
#include <string>

#include "net/connection_cache.h"
#include "net/ftp_client.h"
#include "net/http_client.h"
#include "tests/net/net_test_support.h"

namespace {

using nettest::NetTest;

std::string host(int n) { return "http://host" + std::to_string(n) + ".example"; }

TEST_F(NetTest, ElevenHostsEvictTheFirstInFirstOut) {
  ConnectionCache pool;
  // getHttp hands the client out locked. The caller has to give it back, since a client still held
  // is not evicted.
  HttpClient *first = pool.getHttp(host(1).c_str());
  ASSERT_NE(nullptr, first);
  pool.releaseHttp(first);
  for (int n = 2; n <= 11; n++) {
    // Using the first host again does not make it younger.
    if (n == 5) unlockClient(pool.getHttp(host(1).c_str()));
    // The pool keeps ten clients, so the call for host 11 is the one that pushes host 1 out.
    HttpClient *client = pool.getHttp(host(n).c_str());
    ASSERT_NE(nullptr, client) << n;
    unlockClient(client);
  }
  EXPECT_EQ(10, pool.clients.size());
  EXPECT_FALSE(pool.clients.has(host(1).c_str()));
  for (int n = 2; n <= 11; n++) EXPECT_TRUE(pool.clients.has(host(n).c_str())) << n;
  // The age list has to shrink together with the client table; a leftover entry would name a
  // client that is gone.
  EXPECT_EQ(10, pool.ages.size());
  EXPECT_TRUE(saw("unexpected refcnt on client: http://host1.example 1"));
}

TEST_F(NetTest, PortMakesAnotherClientAndHoldersAreLimitedToTwo) {
  ConnectionCache pool;
  HttpClient *plain = pool.getHttp("http://h.example");
  HttpClient *withPort = pool.getHttp("http://h.example:8080");
  EXPECT_NE(plain, withPort);
  // The second holder gets the same object and raises its lock count to 2; the third request is
  // answered with null and a message instead of waiting.
  EXPECT_EQ(plain, pool.getHttp("http://h.example"));
  EXPECT_EQ(2, plain->lockCount());
  EXPECT_EQ(nullptr, pool.getHttp("http://h.example"));
  EXPECT_TRUE(saw("too many locks on connection: http://h.example (2)"));
  // The URL's scheme has to match the kind of client asked for, even if the host is already in the
  // pool.
  EXPECT_EQ(nullptr, pool.getHttp("ftp://h.example"));
  EXPECT_EQ(nullptr, pool.getFtp("http://h.example"));
  FtpClient *ftp = pool.getFtp("ftp://h.example");
  ASSERT_NE(nullptr, ftp);
  EXPECT_EQ(21, ftp->port);
  // The plain client was handed out twice, so it is given back twice, once through the pool and
  // once directly.
  EXPECT_EQ(0, pool.releaseHttp(plain));
  unlockClient(plain);
  unlockClient(withPort);
  unlockClient(ftp);
}

TEST_F(NetTest, HeldOldestClientLetsThePoolOverflow) {
  ConnectionCache pool;
  HttpClient *held = pool.getHttp(host(1).c_str());
  // Together with the held client these nine fill the pool to its ten places.
  for (int n = 2; n <= 10; n++) unlockClient(pool.getHttp(host(n).c_str()));
  HttpClient *eleventh = pool.getHttp(host(11).c_str());
  ASSERT_NE(nullptr, eleventh);
  EXPECT_TRUE(saw("connection cache overflow, 10 1"));
  // The request is still served: the pool grows to 11 rather than refuse a client or delete one
  // that somebody is using.
  EXPECT_EQ(11, pool.clients.size());
  unlockClient(eleventh);
  unlockClient(held);
}

TEST_F(NetTest, ClosingThePoolLeavesHeldClientsToTheirLastHolder) {
  ConnectionCache pool;
  pool.closeAll();
  EXPECT_EQ(0u, messages.count());
  HttpClient *held = pool.getHttp("http://held.example");
  // Unlocked as soon as it is made, this client is idle, and closeAll can remove it without a
  // message.
  unlockClient(pool.getFtp("ftp://idle.example"));
  pool.closeAll();
  EXPECT_TRUE(saw("connection in use, cannot close: http://held.example"));
  EXPECT_EQ(0, pool.clients.size());
  EXPECT_EQ(0, pool.ages.size());
  // Reading the client is still valid here, because the lock taken above keeps it alive after the
  // pool has forgotten it. The orphaned mark tells the last unlock to delete it.
  EXPECT_EQ(1, held->orphaned);
  // The holder lets go last and the client goes with it; the pool makes a new one.
  unlockClient(held);
  HttpClient *fresh = pool.getHttp("http://held.example");
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(0, fresh->orphaned);
  EXPECT_EQ(1, fresh->lockCount());
  unlockClient(fresh);
}

TEST_F(NetTest, AutoCloseGuardReportsAnEmptySlot) {
  TcpCore core("http://guard");
  // The guard gets the address of the pointer and not its value, so it can look at the slot later.
  // The inner braces end the guard before the messages are read.
  TcpCon *none = nullptr;
  { ConAutoClose guard(1915, &core, &none); }
  EXPECT_EQ("unexpected NULL ptr on ConAutoClose, line 1915", messages.only());
}

}  // namespace
