// The TCP layer against its own listening socket on 127.0.0.1: line limits and line ends,
// lines cut by a disconnect, the connection limit, select, bounded waits and the proxy.
#include <string>
#include <vector>

#include "core/general_options.h"
#include "net/proxy.h"
#include "net/tcp_layer.h"
#include "tests/net/net_test_support.h"

namespace {

using nettest::DelayedAbort;
using nettest::Loopback;
using nettest::NetTest;

// Exactly kLineRoom characters still go out, with CR LF added; one more makes sendLine return 9.
// Each receive asks for the exact byte count it expects, so a stray byte would show up in the next
// comparison.
TEST_F(NetTest, SendLineAppendsCrLfAndRefusesOverlongLines) {
  Loopback pair;
  std::string longest(kLineRoom, 'x');
  EXPECT_EQ(0, pair.client->sendLine(longest.c_str()));
  EXPECT_EQ(longest + "\r\n", pair.peerReceives(kLineRoom + 2));
  std::string overlong(kLineRoom + 1, 'y');
  EXPECT_EQ(9, pair.client->sendLine(overlong.c_str()));
  EXPECT_TRUE(saw("string overflow on send: yyyy"));
  struct Case {
    const char *text;
    // Only a complete CR LF counts as an existing line end: "ends lf\n" still gets one and arrives
    // as "ends lf\n\r\n", while an empty text becomes a bare CR LF.
    const char *wire;
  } cases[] = {{"plain", "plain\r\n"}, {"ends crlf\r\n", "ends crlf\r\n"}, {"ends lf\n", "ends lf\n\r\n"}, {"", "\r\n"}};
  for (const Case &c : cases) {
    EXPECT_EQ(0, pair.client->sendLine(c.text));
    // Nothing of the refused line went out before this one.
    EXPECT_EQ(c.wire, pair.peerReceives(static_cast<int>(strlen(c.wire)))) << c.text;
  }
  // sendLineFormat does not refuse the excess as sendLine does: the 5000 characters are cut to
  // kLineRoom and sent, so its 0 does not mean that the text went out whole.
  std::string formatted(5000, 'f');
  EXPECT_EQ(0, pair.client->sendLineFormat("%s", formatted.c_str()));
  EXPECT_EQ(std::string(kLineRoom, 'f') + "\r\n", pair.peerReceives(kLineRoom + 2));
}

TEST_F(NetTest, ReadLineDropsLineEndsAndSplitsLongLines) {
  Loopback pair;
  // A CR ends the text of a line but not the line itself: "a\rb" reads as "a" and its "b" is
  // dropped. The lone LF after it gives an empty string, which differs from the nullptr of a
  // failure.
  pair.peerSends("abc\r\na\rb\n\nlast\n");
  EXPECT_STREQ("abc", pair.client->readLine(nullptr, 0));
  EXPECT_STREQ("a", pair.client->readLine(nullptr, 0));
  EXPECT_STREQ("", pair.client->readLine(nullptr, 0));
  char small[16];
  // With a buffer of 16 bytes one read takes at most 6, and "last" with its LF needs 5.
  EXPECT_STREQ("last", pair.client->readLine(small, sizeof small));
  // At most size - 10 bytes per read: a long line comes in pieces, nothing after it is taken.
  pair.peerSends(std::string(5000, 'L') + "\nnext\n");
  EXPECT_EQ(std::string(kLineRoom, 'L'), pair.client->readLine(nullptr, 0));
  EXPECT_EQ(std::string(5000 - kLineRoom, 'L'), pair.client->readLine(nullptr, 0));
  EXPECT_STREQ("next", pair.client->readLine(nullptr, 0));
}

// A protocol line is whole or a failure: the tail of a long line is never a line of its own.
TEST_F(NetTest, WholeLinesAreNeverTakenInPieces) {
  Loopback pair;
  bool tooLong = true;
  // The LF counts towards the room: kLineRoom - 1 characters and their LF just fit, while
  // kLineRoom characters and an LF are one byte too many.
  pair.peerSends(std::string(kLineRoom - 1, 'F') + "\n" + std::string(kLineRoom, 'W') + "\ntail\n");
  EXPECT_EQ(std::string(kLineRoom - 1, 'F'), pair.client->readWholeLine(nullptr, 0, &tooLong));
  EXPECT_FALSE(tooLong);
  EXPECT_EQ(nullptr, pair.client->readWholeLine(nullptr, 0, &tooLong));
  EXPECT_TRUE(tooLong);
  // Out of step with its peer, the connection reads no more.
  EXPECT_EQ(nullptr, pair.client->readLine(nullptr, 0));
}

TEST_F(NetTest, LineCutByDisconnectIsNoLine) {
  Loopback pair;
  pair.peerSends("ab");
  pair.peerCloses();
  EXPECT_EQ(nullptr, pair.client->readLine(nullptr, 0));
}

TEST_F(NetTest, ReadExactStopsAtPeerEndAndAtOnceOnAbort) {
  Loopback pair;
  pair.peerSends("0123456789");
  char buffer[32];
  // The peer has sent its ten bytes, yet a set abort flag makes readExact return 0. It takes
  // nothing from the stream, so the next read still begins at "0".
  gAbortFlag = true;
  EXPECT_EQ(0, pair.client->readExact(buffer, 4));
  gAbortFlag = false;
  EXPECT_EQ(4, pair.client->readExact(buffer, 4));
  pair.peerCloses();
  // Twenty bytes are asked for and 6 of the 10 are left, so the result is a short count that the
  // caller must compare with its request.
  EXPECT_EQ(6, pair.client->readExact(buffer, 20));
  EXPECT_EQ("456789", std::string(buffer, 6));
}

TEST_F(NetTest, ConnectionLimitRefusesBeforeMakingASocket) {
  TcpCore core("limit");
  for (int i = 0; i < kMaxConnections; i++)
    ASSERT_EQ(0, core.addConnection(new TcpCon(socket(AF_INET, SOCK_STREAM, 0), &core, kTraceConnect)));
  TcpCon *none = nullptr;
  EXPECT_EQ(9, core.connect("127.0.0.1", 1, &none));
  EXPECT_EQ(nullptr, none);
  // A failed attempt on port 1 would add a message of its own, so the single message shows that
  // the limit is checked first.
  EXPECT_EQ(messages.only(), "too many sockets, cannot connect more");
  TcpCon extra(INVALID_SOCKET, &core, kTraceConnect);
  EXPECT_EQ(9, core.addConnection(&extra));
  EXPECT_TRUE(saw("internal: too many connections"));
  EXPECT_EQ(kMaxConnections, core.connCount);
  // Needed before core goes out of scope, because a TcpCore that still has connections reports a
  // missing shutdown() when it is destroyed.
  core.closeAll();
  EXPECT_EQ(0, core.connCount);
  EXPECT_EQ(0u, core.readSet.count);
}

TEST_F(NetTest, SelectTellsWhetherTheWantedConnectionIsReadable) {
  Loopback first;
  TcpCon *second = nullptr, *serverSide = nullptr, *ready = nullptr;
  ASSERT_EQ(0, first.clientCore.connect("127.0.0.1", first.port(), &second));
  ASSERT_EQ(0, first.serverCore.accept(first.listener, &serverSide));
  ASSERT_EQ(2, serverSide->send("hi", 2));
  // The data is for second, so asking for first gives 1. With nullptr any connection will do, and
  // ready tells which one it is. The bytes are not read here, so each select finds them again.
  EXPECT_EQ(1, first.clientCore.select(&ready, first.client));
  EXPECT_EQ(0, first.clientCore.select(&ready, nullptr));
  EXPECT_EQ(second, ready);
  EXPECT_EQ(0, first.clientCore.select(&ready, second));
  EXPECT_EQ(second, ready);
  first.clientCore.removeConnection(first.client);
  EXPECT_EQ(1, first.clientCore.connCount);
  EXPECT_EQ(1u, first.clientCore.readSet.count);
  EXPECT_EQ(9, first.clientCore.removeConnection(first.client));
  EXPECT_TRUE(saw("internal: cannot remove connection"));
  first.clientCore.addConnection(first.client);
}

TEST_F(NetTest, SilentPeerEndsAtTheWaitLimit) {
  Loopback pair;
  setNetWaitSeconds(1);
  EXPECT_EQ(nullptr, pair.client->readLine(nullptr, 0));
  EXPECT_TRUE(pair.client->broken);
  EXPECT_TRUE(saw("no data from 127.0.0.1:" + std::to_string(pair.port()) + " within 1 s")) << allMessages();
  TcpCon *ready = nullptr;
  EXPECT_EQ(9, pair.clientCore.select(&ready, nullptr));
  EXPECT_TRUE(saw("select() found no data within 1 s"));
}

// The wait limit is far beyond the watchdog: only the abort flag can end these waits.
TEST_F(NetTest, AbortFlagEndsEveryWait) {
  Loopback pair;
  setNetWaitSeconds(600);
  {
    // The block destroys escape before the flag is cleared. The flag must be down for the next
    // wait, which would otherwise end at once and prove nothing.
    DelayedAbort escape(300);
    EXPECT_EQ(nullptr, pair.client->readLine(nullptr, 0));
  }
  gAbortFlag = false;
  {
    DelayedAbort escape(300);
    TcpCon *ready = nullptr;
    EXPECT_EQ(9, pair.clientCore.select(&ready, nullptr));
  }
  gAbortFlag = false;
  {
    DelayedAbort escape(300);
    TcpCon *accepted = nullptr;
    EXPECT_EQ(9, pair.serverCore.accept(pair.listener, &accepted));
  }
}

TEST_F(NetTest, ConnectFailuresAreReported) {
  TcpCore probe("probe");
  TcpCon *listener = nullptr, *con = nullptr;
  // Port 0 lets the system choose a free port, and getsockname tells which. Once the listener is
  // closed, nothing listens there and a connect must fail.
  ASSERT_EQ(0, probe.listen(0, &listener));
  sockaddr_in address;
  int length = sizeof address;
  getsockname(listener->sock, reinterpret_cast<sockaddr *>(&address), &length);
  int closedPort = ntohs(address.sin_port);
  probe.closeAll();
  EXPECT_EQ(9, probe.connect("127.0.0.1", closedPort, &con));
  EXPECT_TRUE(saw("cannot connect to 127.0.0.1:" + std::to_string(closedPort) + ", rc ")) << allMessages();
  EXPECT_EQ(0, probe.connCount);
  stopNetwork();
  EXPECT_EQ(9, probe.connect("127.0.0.1", closedPort, &con));
  EXPECT_TRUE(saw("internal: missing tcp sysinit"));
  EXPECT_EQ(0, startNetwork());
}

TEST_F(NetTest, CoreAndConnectionReportMissingCloses) {
  {
    TcpCore core("leaky");
    core.addConnection(new TcpCon(socket(AF_INET, SOCK_STREAM, 0), &core, kTraceListen));
  }
  EXPECT_TRUE(saw("missing shutdown() on tcpcore"));
  EXPECT_TRUE(saw(" line 1505"));
}

TEST_F(NetTest, ProxyFromEnvironmentIsReadUntilFoundAndOptionReplacesIt) {
  gProxyExplicit = 0;
  _putenv("PXK_PROXY=cache.example:3128");
  EXPECT_EQ(0, startNetwork());
  EXPECT_STREQ("cache.example", gProxyHost);
  EXPECT_EQ(3128, gProxyPort);
  _putenv("PXK_PROXY=other.example:1");
  // The first start found a proxy, so this one keeps it and ignores the changed variable. Setting
  // gProxyExplicit to 0 makes startNetwork read the variable again.
  EXPECT_EQ(0, startNetwork());
  EXPECT_STREQ("cache.example", gProxyHost);
  gProxyExplicit = 0;
  _putenv("PXK_PROXY=bare.example");
  EXPECT_EQ(0, startNetwork());
  EXPECT_STREQ("bare.example", gProxyHost);
  EXPECT_EQ(0, gProxyPort);
  char option[] = "-proxy", value[] = "option.example:8080";
  char *tokens[] = {option, value};
  int index = 0;
  EXPECT_TRUE(processGeneralOption(tokens, 2, &index, false));
  EXPECT_STREQ("option.example", gProxyHost);
  EXPECT_EQ(8080, gProxyPort);
  // An empty value removes the variable from the environment, so the next start finds no proxy and
  // the host ends up empty.
  _putenv("PXK_PROXY=");
  gProxyExplicit = 0;
  EXPECT_EQ(0, startNetwork());
  EXPECT_STREQ("", gProxyHost);
}

}  // namespace
