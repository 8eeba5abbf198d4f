// The UDP text channel against raw UDP peers of the test and against a second channel, all
// on 127.0.0.1.
#include <string>
#include <vector>

#include "net/udp_text_channel.h"
#include "tests/core/base_test_support.h"
#include "tests/net/net_test_support.h"

namespace {

using nettest::NetTest;

// A plain UDP socket on 127.0.0.1 that sends and receives datagrams as they are.
struct UdpPeer {
  SOCKET sock;
  int port = 0;

  // Binding to port 0 makes the system pick a free port; getsockname reads it back for use as a
  // channel's target.
  UdpPeer() : sock(socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in address = loopback(0);
    bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address);
    int length = sizeof address;
    getsockname(sock, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~UdpPeer() { closesocket(sock); }
  UdpPeer(const UdpPeer &) = delete;
  UdpPeer &operator=(const UdpPeer &) = delete;

  static sockaddr_in loopback(int port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = inet_addr("127.0.0.1");
    return address;
  }
  void sendTo(int toPort, const std::string &bytes) const {
    sockaddr_in address = loopback(toPort);
    sendto(sock, bytes.data(), static_cast<int>(bytes.size()), 0, reinterpret_cast<sockaddr *>(&address), sizeof address);
  }
  // The next datagram, or an empty text when none comes within a few seconds.
  std::string receive() const {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(sock, &ready);
    timeval wait = {5, 0};
    // Windows ignores the first argument of select. A wait that runs out gives 0 and an error a
    // negative number; both become an empty text.
    if (select(0, &ready, nullptr, nullptr, &wait) <= 0) return "";
    char buffer[4000];
    int got = recv(sock, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, got) : "";
  }
};

// The port is free again once probe is destroyed on return. Nothing reserves it, so the caller
// should open it straight away.
int freeUdpPort() {
  UdpPeer probe;
  return probe.port;
}

// Header and body of a text datagram.
struct Datagram {
  std::string header, body;
  // Splits at the first blank line, which stays with the header: "h\n\nb" gives the header "h\n\n"
  // and the body "b". Without a blank line everything is header.
  explicit Datagram(const std::string &bytes) {
    size_t end = bytes.find("\n\n");
    header = end == std::string::npos ? bytes : bytes.substr(0, end + 2);
    body = end == std::string::npos ? "" : bytes.substr(end + 2);
  }
  std::string firstLine() const { return header.substr(0, header.find('\n')); }
};

class UdpTest : public NetTest {
 protected:
  // A receiving channel on a free port.
  void openReceiver() { ASSERT_EQ(0, receiver.open("rx", freeUdpPort(), -1, nullptr, 0)); }
  // Replaces a nullptr text by a marker that tests can compare, since a std::string must not be
  // built from nullptr.
  std::string take(std::string *colors = nullptr, int *fromPort = nullptr) {
    const char *colorText = nullptr;
    sockaddr_in from = {};
    const char *text = receiver.takeText(&colorText, &from);
    if (colors) *colors = colorText ? colorText : "";
    if (fromPort) *fromPort = ntohs(from.sin_port);
    return text ? text : "<none>";
  }

  UdpTextChannel receiver;
};

TEST_F(UdpTest, FirstDatagramHeaderAndItsResends) {
  UdpPeer peer;
  UdpTextChannel sender;
  ASSERT_EQ(0, sender.open("tx", -1, peer.port, "127.0.0.1", 0));
  sender.duplex = 1;
  sender.replyWait = 50;
  EXPECT_EQ(0, sender.sendText("hello\n", "r"));
  ASSERT_TRUE(sender.hasPacketText());
  // Nobody answers: five sends, then the failure.
  EXPECT_EQ(9, sender.sendPacket(false));
  EXPECT_TRUE(saw("line broken, failed to send package 5 times."));
  // All five datagrams have been waiting in the peer's socket buffer. They share req1 and differ
  // only in rt0 to rt4, which marks the later ones as resends.
  EXPECT_EQ(":pxktxt:v100,req1,copy,rt0,cs1,scr,fl\n\nhello\n", peer.receive());
  for (char retry : {'1', '2', '3', '4'})
    EXPECT_EQ(std::string(":pxktxt:v100,req1,copy,rt") + retry + ",cs1,scr,fl\n\nhello\n", peer.receive());
  EXPECT_FALSE(sender.hasPacketText());
}

TEST_F(UdpTest, ReplyNumbersDecideTheSendResult) {
  UdpPeer peer;
  UdpTextChannel sender;
  // The local port must be known here, because each reply is sent before its packet and waits in
  // the channel's socket.
  int senderPort = freeUdpPort();
  ASSERT_EQ(0, sender.open("tx", senderPort, peer.port, "127.0.0.1", 0));
  sender.duplex = 1;
  // Packet 1 meets rep0 and packet 2 meets rep3: both give 5, with the sent and the received
  // number in the message. Packet 3 matches rep3 and gives 0, and a text that is no reply record
  // gives 9.
  struct Case {
    const char *reply;  // waiting before the packet goes out
    int rc;
    const char *message;
  } cases[] = {
      {":pxktxt:v100,rep0,rt0,ok\n\n", 5, "duplex: old reply record (1/0), lines may be duplicated"},
      {":pxktxt:v100,rep3,rt0,ok\n\n", 5, "duplex: wrong reply record (2/3), lines may be invalid"},
      {":pxktxt:v100,rep3,rt0,ok\n\n", 0, nullptr},
      {"garbage", 9, "wrong -duplex reply received: garbage"},
  };
  for (const Case &c : cases) {
    peer.sendTo(senderPort, c.reply);
    EXPECT_EQ(0, sender.sendText("line\n", ""));
    EXPECT_EQ(c.rc, sender.sendPacket(false)) << c.reply;
    if (c.message) {
      EXPECT_TRUE(saw(c.message)) << allMessages();
    }
    // The position in the table gives the request number, which goes up with each packet, even
    // after a reply with a wrong number.
    EXPECT_EQ(":pxktxt:v100,req" + std::to_string(&c - cases + 1) + ",copy,rt0,cs1,scd,fl\n\nline\n", peer.receive());
  }
}

TEST_F(UdpTest, TextIsCutAtLineEndsAndLongLinesAreSplit) {
  UdpPeer peer;
  UdpTextChannel sender;
  ASSERT_EQ(0, sender.open("tx", -1, peer.port, "127.0.0.1", 0));
  std::string lines;
  // These are 30 lines of 100 bytes. Beside its header a datagram of 996 bytes holds nine at most,
  // so at least four are needed. Neighbouring lines differ, so swapped parts would show.
  for (int i = 0; i < 30; i++) lines += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  struct Case {
    std::string text;
    bool endsAtLines;
  } cases[] = {{lines, true}, {std::string(3000, 'b'), false}};
  for (const Case &c : cases) {
    EXPECT_EQ(0, sender.sendText(c.text.c_str(), ""));
    EXPECT_EQ(0, sender.sendPacket(false));
    std::string joined;
    std::vector<Datagram> datagrams;
    while (joined.size() < c.text.size()) {
      std::string bytes = peer.receive();
      ASSERT_FALSE(bytes.empty());
      EXPECT_LE(bytes.size(), 996u);
      datagrams.emplace_back(bytes);
      joined += datagrams.back().body;
    }
    EXPECT_EQ(c.text, joined);
    ASSERT_GT(datagrams.size(), 2u);
    for (size_t i = 0; i < datagrams.size(); i++) {
      const Datagram &d = datagrams[i];
      bool last = i + 1 == datagrams.size();
      if (c.endsAtLines) {
        EXPECT_EQ('\n', d.body.back());
        EXPECT_EQ(",fl", d.firstLine().substr(d.firstLine().size() - 3));
      } else {
        // The pieces of a cut line carry sl and the last one fl, although this text has no LF at
        // its end. Each piece before the last fills the full 996 bytes.
        EXPECT_EQ(last ? ",fl" : ",sl", d.firstLine().substr(d.firstLine().size() - 3));
        if (!last) {
          EXPECT_EQ(996u, d.header.size() + d.body.size());
        }
      }
    }
  }
}

TEST_F(UdpTest, QueueOperationsRefuseWhenFull) {
  UdpTextChannel sender;
  for (int i = 0; i < kUdpExtraLines; i++) EXPECT_EQ(0, sender.addHeaderLine("x"));
  EXPECT_EQ(5, sender.addHeaderLine("x"));
  sender.raw = 1;
  // The same call is accepted before text is queued and refused with 5 afterwards. Queueing needs
  // no open socket; it is sendPacket that fails without one.
  EXPECT_EQ(0, sender.setStartColor('g'));
  EXPECT_EQ(0, sender.sendText("held", ""));
  EXPECT_EQ(5, sender.setStartColor('g'));
  EXPECT_EQ(9, sender.sendPacket(false));
  EXPECT_TRUE(saw("send: invalid UDP socket"));
}

TEST_F(UdpTest, ResendIsShownOnceAndAnsweredWithItsNumbers) {
  openReceiver();
  UdpPeer peer;
  peer.sendTo(receiver.localPort, ":pxktxt:v100,req7,copy,rt0,fl\n\nonce\n");
  // The same req7 with a higher rt is a resend. It gets a reply with its own rt, so a sender that
  // missed the first reply can still finish, but its text is not collected again.
  peer.sendTo(receiver.localPort, ":pxktxt:v100,req7,copy,rt1,fl\n\nonce\n");
  EXPECT_EQ(0, receiver.receiveText());
  EXPECT_EQ(":pxktxt:v100,rep7,rt0,ok\n\n", peer.receive());
  EXPECT_EQ("once\n", take());
  EXPECT_EQ(0, receiver.receiveText());
  EXPECT_EQ(":pxktxt:v100,rep7,rt1,ok\n\n", peer.receive());
  EXPECT_FALSE(receiver.hasText());
}

TEST_F(UdpTest, ColourEscapesDecode) {
  openReceiver();
  UdpPeer peer;
  // The byte 1F and a letter switch the colour and leave no character; two 1F bytes stand for one
  // literal 1F. So a and b are g, and c, d, 1F, e and LF are R. The literal is split because e
  // would count as another hex digit.
  peer.sendTo(receiver.localPort, ":pxktxt:v100,req1,rt0,cs1,scg,fl\n\nab\x1FRcd\x1F\x1F" "e\n");
  EXPECT_EQ(0, receiver.receiveText());
  std::string colors;
  EXPECT_EQ("abcd\x1F" "e\n", take(&colors));
  EXPECT_EQ("ggRRRRR", colors);
  // The colour goes on into the next datagram of the sender.
  peer.sendTo(receiver.localPort, ":pxktxt:v100,req2,rt0,cs1,fl\n\nx\n\x1F");
  EXPECT_EQ(0, receiver.receiveText());
  EXPECT_TRUE(saw("invalid control sequence in color text"));
  // The 1F with nothing after it is reported yet kept as a character. This header has no sc field,
  // so R still holds for all three characters.
  EXPECT_EQ("x\n\x1F", std::string(receiver.collected, receiver.collectedLength));
  EXPECT_EQ("RRR", std::string(receiver.collectedColors, receiver.collectedLength));
}

TEST_F(UdpTest, MessagesAreCollectedPerSenderAndUntilLinesEnd) {
  openReceiver();
  UdpPeer first, second;
  first.sendTo(receiver.localPort, ":pxktxt:v100,req1,rt0,fl\n\nabc");
  EXPECT_EQ(0, receiver.receiveText());
  // There is no LF yet, so the text is held back until the sender's next datagram completes it to
  // "abcdef\n".
  EXPECT_EQ("<none>", take());
  first.sendTo(receiver.localPort, ":pxktxt:v100,req2,rt0,fl\n\ndef\n");
  second.sendTo(receiver.localPort, ":pxktxt:v100,req1,rt0,fl\n\nb1\n");
  EXPECT_EQ(0, receiver.receiveText());
  // The other sender's datagram waits until the collected text is taken.
  EXPECT_EQ(1, receiver.receiveText());
  int from = 0;
  EXPECT_EQ("abcdef\n", take(nullptr, &from));
  EXPECT_EQ(first.port, from);
  EXPECT_EQ(0, receiver.receiveText());
  EXPECT_EQ("b1\n", take(nullptr, &from));
  EXPECT_EQ(second.port, from);
  first.sendTo(receiver.localPort, ":pxktxt:v100,req3,rt0,fl\n:clear\n\n");
  EXPECT_EQ(0, receiver.receiveText());
  EXPECT_STREQ("clear", receiver.takeClearRequest());
  EXPECT_EQ(nullptr, receiver.takeClearRequest());
  std::string colors;
  first.sendTo(receiver.localPort, "plain datagram\n");
  EXPECT_EQ(0, receiver.receiveText());
  EXPECT_EQ("plain datagram\n", take(&colors));
  // Without a header the whole datagram is text: 15 characters with the LF, each in the default
  // colour d.
  EXPECT_EQ(std::string(15, 'd'), colors);
}

TEST_F(UdpTest, OversizedDatagramsAndHeadersAreCut) {
  openReceiver();
  UdpPeer peer;
  peer.sendTo(receiver.localPort, std::string(3000, 'q'));
  char buffer[2600];
  memset(buffer, '#', sizeof buffer);
  // Ten bytes of the given size stay unused for data: 2500 gives 2490 bytes and a zero at index
  // 2490. The # at index 2500 shows that the byte just past the given size was not touched.
  EXPECT_EQ(2490, receiver.receive(buffer, 2500, nullptr, 0));
  EXPECT_EQ(0, buffer[2490]);
  EXPECT_EQ('#', buffer[2500]);
  peer.sendTo(receiver.localPort, ":pxktxt:v100,req1,rt0," + std::string(1500, 'z') + ",fl\n\nbody\n");
  EXPECT_EQ(0, receiver.receiveText());
  EXPECT_EQ("body\n", take());
  EXPECT_EQ(kUdpHeaderCopySize - 1, static_cast<int>(strlen(receiver.headerCopy)));
}

TEST_F(UdpTest, ChannelsTalkWithRepliesAndColours) {
  openReceiver();
  UdpTextChannel sender;
  ASSERT_EQ(0, sender.open("tx", freeUdpPort(), receiver.localPort, "127.0.0.1", 0));
  sender.duplex = 1;
  struct Listener {
    static DWORD WINAPI run(void *channel) {
      UdpTextChannel *rx = static_cast<UdpTextChannel *>(channel);
      while (!rx->hasText()) rx->receiveText();
      return 0;
    }
  };
  // sendPacket waits for the reply that receiver sends from within receiveText, so the two need
  // separate threads. The test itself uses receiver again only after the thread has ended.
  HANDLE thread = CreateThread(nullptr, 0, Listener::run, &receiver, 0, nullptr);
  EXPECT_EQ(0, sender.sendText("red green\n", "rrr gggggg"));
  EXPECT_EQ(0, sender.sendPacket(false));
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  std::string colors;
  EXPECT_EQ("red green\n", take(&colors));
  // Colours go by position: the blank at index 3 becomes d, and the LF takes the tenth code, g.
  EXPECT_EQ("rrrdgggggg", colors);
}

TEST_F(UdpTest, PortInUseIsRetriedTenHigher) {
  UdpPeer holder;
  UdpTextChannel channel;
  // Without kUdpPortRetry a taken port gives 10 and a closed channel. With it the port ten higher
  // is tried, 50010 for 50000, and askedPort keeps the number first wanted.
  EXPECT_EQ(10, channel.open("busy", holder.port, -1, nullptr, 0));
  EXPECT_TRUE(saw("Missing access rights, or port used by other program."));
  EXPECT_FALSE(channel.isOpen());
  ASSERT_EQ(0, channel.open("retry", holder.port, -1, nullptr, kUdpPortRetry));
  EXPECT_EQ(holder.port + 10, channel.localPort);
  EXPECT_EQ(holder.port, channel.askedPort);
  EXPECT_TRUE(saw("Cannot listen on port " + std::to_string(holder.port) + ", retrying on " +
                  std::to_string(holder.port + 10) + "."));
}

TEST_F(UdpTest, MulticastGroupJoinOrSkip) {
  UdpTextChannel channel;
  int port = freeUdpPort();
  int rc = channel.open("group", port, port, "224.0.0.199", 0);
  if (rc == 11) GTEST_SKIP() << "this machine refuses multicast: " << allMessages();
  ASSERT_EQ(0, rc) << allMessages();
  EXPECT_TRUE(channel.isMulticast());
  // Here success is 0, not the byte count that TcpCon::send returns.
  EXPECT_EQ(0, channel.send("ping", 4));
}

TEST(UdpNames, ErrorNamesColourCodesAndDump) {
  EXPECT_STREQ("status=10061 (ECONNREFUSED)", wsaErrorName(WSAECONNREFUSED));
  EXPECT_STREQ("status=10035 (EWOULDBLOCK)", wsaErrorName(WSAEWOULDBLOCK));
  EXPECT_STREQ("status=12345", wsaErrorName(12345));
  std::string codes;
  // The blank and the unknown z become d, r and R stay as they are, and v and V become w and W.
  for (char color : std::string(" rRvVz")) codes += UdpTextChannel::colorCode(color);
  EXPECT_EQ("drRwWd", codes);
  basetest::OutputCapture out(stdout);
  dumpColorText("label", "a\nb\r\x1F" "c");
  EXPECT_EQ("label : \"a{LF}b{CR}{COL}c\"\n", out.text());
}

}  // namespace
