#pragma once
// Lines of coloured text in numbered UDP datagrams: the sender cuts text at line ends, can
// ask for a reply per datagram and resend; the receiver drops resends, answers, keeps one
// colour state per sender and collects text until whole lines are there. Plain datagrams
// without header and IPv4 multicast groups work too.
#include <winsock2.h>

#include <cstdint>

enum {
  kUdpPacketRoom = 996,  // header and text of one datagram
  kUdpMaxDatagram = 1000,
  kUdpReceiveSize = 2500,
  kUdpCollectSize = 4096,
  kUdpHeaderCopySize = 1000,
  kUdpExtraLines = 8,
  kUdpExtraLineSize = 97,
  kUdpSenders = 128
};

// Open flags.
enum { kUdpMulticast = 1, kUdpReuseAddress = 2, kUdpPortRetry = 4 };

struct UdpSender {
  int64_t firstSeen;  // tick; 0 marks a free slot
  int32_t lastRequest;
  sockaddr_in address;
  int32_t repliedRequest;
  int32_t repliedRetry;
  char color;
};

struct UdpTextChannel {
  char name[20];
  int32_t localPort;
  int32_t destPort;
  int32_t replyWait;  // milliseconds
  SOCKET sock;
  uint8_t multicast;
  uint8_t raw;
  uint8_t clearRequest;
  uint8_t duplex;
  uint8_t colorMode;    // the send side uses colour escapes
  uint8_t replyWanted;  // the last datagram asked for a reply
  uint8_t inSequence;
  uint8_t textReady;
  uint8_t rawMessages;
  uint8_t colorText;  // the last datagram carried colour escapes
  uint8_t lastWasRaw;
  uint8_t newMessage;  // the held or last datagram begins a message of its own
  char startColor;    // 0: none announced
  char currentColor;
  sockaddr_in target;
  sockaddr_in lastSender;
  sockaddr_in firstSender;
  char headerCopy[kUdpHeaderCopySize];
  char extraLines[kUdpExtraLines][kUdpExtraLineSize];
  char packet[kUdpMaxDatagram + 10];
  char receiveBuf[kUdpReceiveSize];
  char decodedText[kUdpReceiveSize];
  char decodedColors[kUdpReceiveSize];
  char collected[kUdpCollectSize + 1];
  char collectedColors[kUdpCollectSize + 1];
  int32_t maxDatagram;
  int32_t extraCount;
  int32_t headerLength;
  int32_t packetFill;
  int32_t collectedLength;
  int32_t heldLength;  // decoded text of a held datagram, waiting for the collected text to go
  int32_t requestCounter;
  int32_t packetRequest;
  int32_t receivedRequest;
  int32_t receivedRetry;
  int32_t retryPos;
  int32_t lineFlagPos;
  int32_t currentSlot;
  int32_t askedPort;
  UdpSender senders[kUdpSenders];

  UdpTextChannel() { reset(); }
  ~UdpTextChannel() { closeSocket(); }
  UdpTextChannel(const UdpTextChannel &) = delete;
  UdpTextChannel &operator=(const UdpTextChannel &) = delete;

  void reset();
  int open(const char *channelName, int32_t local, int32_t dest, const char *host, int flags);
  int setTarget(const char *host, int32_t port);
  int send(const char *bytes, int count);
  // One datagram (at most size - 10 bytes, terminated): its length, 0 when none came within
  // the network wait limit, -1 when the channel is closed.
  int receive(char *buffer, int size, sockaddr_in *from, int addressSize);
  bool waitReadable(int seconds, int milliseconds);
  int sendText(const char *text, const char *colors);
  int addHeaderLine(const char *text);
  int setStartColor(char color);
  bool hasPacketText() const { return packetFill > headerLength; }
  int sendPacket(bool split);
  // 0, or 1 when the collected text must be taken before the held datagram is added.
  int receiveText();
  const char *takeText(const char **colors, sockaddr_in *sender);
  bool hasText() const { return collectedLength > 0; }
  const char *takeClearRequest();
  void close();
  void closeSocket();
  bool isOpen() const { return sock != INVALID_SOCKET; }
  bool isMulticast() const { return multicast != 0; }
  static char colorCode(char color);

 private:
  int bindPort(int flags);
  int joinGroup(const char *group);
  void buildTextPacketHeader();
  int addData(const char *data, int length, bool unsplittable);
  int waitReply();
  int sendReply(UdpSender *slot);
  int senderSlot(const sockaddr_in &from, bool *known);
  bool parseTextHeader(int length, int *bodyStart, char *announced);
  void splitColorText(const char *body, int length);
};

// "status=%d (%s)" with the Winsock name without its "WSA" prefix, or "status=%d"; a negative
// code means the last error. The text lives in a shared buffer.
const char *wsaErrorName(int code);
// The label and the text on standard output, with LF, CR and 0x1F made visible.
void dumpColorText(const char *label, const char *text);
