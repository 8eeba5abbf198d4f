/*
 * Sends and receives coloured text as UDP datagrams, with optional acknowledgement and resending.
 * On the way out, text is split into colour runs, collected in one packet behind a text header,
 * and sent when the packet is full or sendPacket is called. On the way in, receiveText decodes one
 * datagram, compares its request number with what its sender sent before, and appends it to the
 * collected text, which takeText hands over. A channel must be opened before use, and a caller
 * alternates receiveText and takeText, because a datagram that starts a new message is held until
 * the earlier text is taken.
 */
#include "net/udp_text_channel.h"

#include <ws2tcpip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console.h"
#include "core/numbers.h"
#include "core/printers.h"
#include "core/sockets.h"
#include "core/strings.h"
#include "net/tcp_layer.h"

static const char kTextMark[] = ":pxktxt:";
// Inside a text body this byte plus a colour letter switches the colour; the byte doubled stands
// for itself.
static const char kEscape = 0x1F;
// The attempt number is written as one digit into the packet header, so more than 10 tries would
// not fit the format.
static const int kSendTries = 5;

// Overwrites the socket handle without closing it, so closeSocket must come first when a socket is
// open. The -1 in currentSlot makes the first datagram count as a change of sender.
void UdpTextChannel::reset() {
  memset(static_cast<void *>(this), 0, sizeof *this);
  localPort = destPort = -1;
  replyWait = 1000;
  sock = INVALID_SOCKET;
  currentColor = ' ';
  maxDatagram = kUdpMaxDatagram;
  requestCounter = 1;
  currentSlot = -1;
  askedPort = -1;
}

void UdpTextChannel::closeSocket() {
  if (sock != INVALID_SOCKET) closesocket(sock);
  sock = INVALID_SOCKET;
}

void UdpTextChannel::close() {
  closeSocket();
  reset();
}

// The address bytes must already be in network order, as Winsock's resolver gives them; only the
// port is converted here.
static sockaddr_in ipv4Address(const void *address, int32_t port) {
  sockaddr_in result;
  memset(&result, 0, sizeof result);
  result.sin_family = AF_INET;
  result.sin_port = htons(static_cast<u_short>(port));
  memcpy(&result.sin_addr, address, sizeof result.sin_addr);
  return result;
}

// Returns 0, or 9 when the network or socket fails, 10 for the port, 11 for the multicast group,
// 12 for the target host; the last three leave the socket closed. A negative local port skips the
// bind, which suits a channel that only sends. Packet and sender state from an earlier use is
// kept; close clears it.
int UdpTextChannel::open(const char *channelName, int32_t local, int32_t dest, const char *host, int flags) {
  closeSocket();
  strcopy(name, channelName, sizeof name);
  localPort = local;
  destPort = dest;
  askedPort = -1;
  multicast = (flags & kUdpMulticast) || (host && startsWith(host, "224."));
  if (startNetwork()) return 9;
  sock = socket(AF_INET, SOCK_DGRAM, 0);
  if (sock == INVALID_SOCKET)
    return printError("Error creating socket for %s. errno=%u %s\n", name, WSAGetLastError(), wsaErrorName(-1)) + 9;
  // Address reuse has an effect only when it is set before the bind.
  if (flags & kUdpReuseAddress) {
    BOOL on = TRUE;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&on), sizeof on);
  }
  int rc = localPort >= 0 ? bindPort(flags) : 0;
  if (!rc && multicast) rc = joinGroup(host);
  if (!rc && !multicast && host && *host && setTarget(host, destPort)) rc = 12;
  if (rc) closeSocket();
  return rc;
}

// With the retry flag, up to five ports are tried in steps of 10: 5000, 5010, 5020, 5030, 5040. On
// success localPort holds the port really bound; askedPort keeps the requested one only if another
// had to be taken, else it stays -1.
int UdpTextChannel::bindPort(int flags) {
  int tries = (flags & kUdpPortRetry) ? 5 : 1;
  for (int attempt = 0; attempt < tries; attempt++) {
    int32_t port = localPort + 10 * attempt;
    uint32_t any = htonl(INADDR_ANY);
    sockaddr_in address = ipv4Address(&any, port);
    if (!bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address)) {
      if (attempt) askedPort = localPort;
      localPort = port;
      return 0;
    }
    if (attempt + 1 < tries) {
      printWarning("Cannot listen on port %d, retrying on %d.", port, port + 10);
      continue;
    }
    printError("Cannot listen on port %d, rc=%d.", port, WSAGetLastError());
    printError("Missing access rights, or port used by other program.\n");
  }
  return 10;
}

// Joins on the first address of this host, so on a machine with several interfaces the group is
// received on that one alone. The group also becomes the target, so send reaches all its members.
int UdpTextChannel::joinGroup(const char *group) {
  char hostName[256];
  if (gethostname(hostName, sizeof hostName)) return printError("gethostname failed\n") + 11;
  struct hostent *own = gethostbyname(hostName);
  if (!own || own->h_addrtype != AF_INET || !own->h_addr_list[0]) return printError("get ownhost failed\n") + 11;
  ip_mreq request;
  request.imr_multiaddr.s_addr = inet_addr(group);
  memcpy(&request.imr_interface, own->h_addr_list[0], sizeof request.imr_interface);
  if (setsockopt(sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char *>(&request), sizeof request))
    return printError("Join multicast failed. Errno=%u (%s)", WSAGetLastError(), wsaErrorName(-1)) + 11;
  target = ipv4Address(&request.imr_multiaddr, destPort);
  return 0;
}

int UdpTextChannel::setTarget(const char *host, int32_t port) {
  struct hostent *entry = resolveHost(host);
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0])
    return printError("cannot get host %s, rc=%d\n", host, WSAGetLastError()) + 11;
  target = ipv4Address(entry->h_addr_list[0], port);
  return 0;
}

// A datagram goes out whole or not at all, so success needs no count: 0 sent, 9 no socket, 12 send
// failure.
int UdpTextChannel::send(const char *bytes, int count) {
  if (sock == INVALID_SOCKET) return printError("send: invalid UDP socket\n") + 9;
  if (sendto(sock, bytes, count, 0, reinterpret_cast<sockaddr *>(&target), sizeof target) == SOCKET_ERROR)
    return printError("send: failed errno=%d %s\n", WSAGetLastError(), wsaErrorName(-1)) + 12;
  return 0;
}

// Returns the byte count, 0 when nothing came within the network wait limit, on an abort or on an
// error, and -1 without a socket. The last 10 bytes of the buffer are kept free, which leaves room
// for the closing zero: a 200 byte buffer takes at most 190 bytes.
int UdpTextChannel::receive(char *buffer, int size, sockaddr_in *from, int addressSize) {
  if (sock == INVALID_SOCKET) return -1;
  if (size <= 10 || waitSocket(sock, false, static_cast<int64_t>(gNetWaitSeconds) * 1000)) return 0;
  sockaddr_in address;
  int length = sizeof address;
  int room = size - 10;
  int got = recvfrom(sock, buffer, room, 0, reinterpret_cast<sockaddr *>(&address), &length);
  // A datagram larger than the room arrives cut to it.
  if (got == SOCKET_ERROR) got = WSAGetLastError() == WSAEMSGSIZE ? room : 0;
  if (got > room) got = room;
  buffer[got] = 0;
  // The sender is stored only if the caller's size matches, so a wrong size leaves *from
  // untouched.
  if (from && addressSize == static_cast<int>(sizeof address)) *from = address;
  return got;
}

bool UdpTextChannel::waitReadable(int seconds, int milliseconds) {
  if (sock == INVALID_SOCKET) return false;
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(sock, &ready);
  // Zero milliseconds becomes 100 microseconds, so a wait of 0 s is a very short poll and 1000 ms
  // is 1 s plus that bit. Winsock ignores the first argument of select.
  timeval timeout = {seconds, milliseconds ? milliseconds * 1000 : 100};
  return select(0, &ready, nullptr, nullptr, &timeout) > 0;
}

// Maps a caller's colour letter to the one used in packets. Letters in the first list pass
// unchanged, v and V become w and W, and others go through their attribute: attribute 6 gives y,
// and one outside 0 to 15 gives d.
char UdpTextChannel::colorCode(char color) {
  if (color == ' ') return 'd';
  // The test for zero is needed because strchr also finds the terminator of the list.
  if (color && strchr("rgbycmRGBYCM", color)) return color;
  if (color == 'v') return 'w';
  if (color == 'V') return 'W';
  static const char kByAttribute[] = "ddrRgGyYbBmMcCwW";
  int attribute = colorCodeToAttr(color);
  return attribute >= 0 && attribute < 16 ? kByAttribute[attribute] : 'd';
}

// The line goes into the next header that is built, not into a packet already begun, and is used
// once. Gives 5 when the list is full.
int UdpTextChannel::addHeaderLine(const char *text) {
  if (extraCount >= kUdpExtraLines) return 5;
  strcopy(extraLines[extraCount++], text, kUdpExtraLineSize);
  return 0;
}

// Refused with 5 once a packet is begun, since its header is already written; the caller must then
// switch colour inside the text.
int UdpTextChannel::setStartColor(char color) {
  if (packetFill > 0) return 5;
  startColor = color;
  return 0;
}

// Takes a new request number, which all resends of this packet share. The field order matters: the
// receiver accepts sc only after it has seen cs1.
void UdpTextChannel::buildTextPacketHeader() {
  packetRequest = requestCounter++;
  char announce[8] = "";
  if (startColor) snprintf(announce, sizeof announce, ",sc%c", colorCode(startColor));
  startColor = 0;
  int length = snprintf(packet, sizeof packet, ":pxktxt:v100,req%d%s,rt0%s%s,fl\n", packetRequest,
                        duplex ? ",copy" : "", colorMode ? ",cs1" : "", announce);
  // Remembers the places that sendPacket patches later: the 0 of ",rt0" and the f of ",fl".
  // Patching keeps the length, so nothing has to move.
  retryPos = static_cast<int32_t>(strstr(packet, ",rt0") - packet) + 3;
  lineFlagPos = length - 3;
  for (int i = 0; i < extraCount; i++)
    length += snprintf(packet + length, sizeof packet - length, ":%s\n", extraLines[i]);
  length += snprintf(packet + length, sizeof packet - length, "\n");
  extraCount = 0;
  headerLength = packetFill = length;
}

// Appends to the open packet and sends only when the data does not fit; the rest waits for a later
// call or sendPacket. Returns the first failure but still goes on with the remaining data.
int UdpTextChannel::addData(const char *data, int length, bool unsplittable) {
  int rc = 0;
  if (!packetFill && !raw) buildTextPacketHeader();
  // An unsplittable piece, such as an escape pair, moves whole to a fresh packet, since half a
  // pair would be misread at the other end.
  if (unsplittable && packetFill + length > kUdpPacketRoom && hasPacketText()) {
    rc = sendPacket(false);
    if (!raw) buildTextPacketHeader();
  }
  while (packetFill + length > kUdpPacketRoom) {
    int room = kUdpPacketRoom - packetFill, cut = 0;
    // Cuts after the last line end that fits: with room for 100 bytes and a line end at index 79,
    // 80 bytes go now and the rest in the next packet.
    for (int i = room; i > 0 && !cut; i--)
      if (data[i - 1] == '\n' || data[i - 1] == '\r') cut = i;
    // No line end fits: a packet with text goes as it is, an empty one takes what fits.
    bool split = !cut && !hasPacketText();
    if (split) cut = room;
    memcpy(packet + packetFill, data, cut);
    packetFill += cut;
    data += cut;
    length -= cut;
    int sent = sendPacket(split);
    if (!rc) rc = sent;
    if (!raw) buildTextPacketHeader();
  }
  memcpy(packet + packetFill, data, length);
  packetFill += length;
  return rc;
}

// Queues text with one colour letter per character; a shorter colour string repeats its last
// letter, and none means the default colour. For "aab" with "rrg" in an empty channel, the header
// announces r, then "aa", an escape pair for g, and "b" are queued. A raw channel ignores the
// colours.
int UdpTextChannel::sendText(const char *text, const char *colors) {
  int length = static_cast<int>(strlen(text));
  if (raw) return addData(text, length, false);
  colorMode = 1;
  int colorLength = colors ? static_cast<int>(strlen(colors)) : 0;
  char current = colorCode(colorLength ? colors[0] : ' ');
  int rc = 0;
  auto queue = [&rc, this](const char *data, int count, bool unsplittable) {
    int result = addData(data, count, unsplittable);
    if (!rc) rc = result;
  };
  if (setStartColor(current)) {
    // The packet holds earlier text: the colour switches inside it.
    char pair[2] = {kEscape, current};
    queue(pair, 2, true);
  }
  int runStart = 0;
  for (int i = 0; i < length; i++) {
    char color = colorCode(i < colorLength ? colors[i] : colorLength ? colors[colorLength - 1] : ' ');
    bool escapeChar = text[i] == kEscape;
    if (color == current && !escapeChar) continue;
    if (i > runStart) queue(text + runStart, i - runStart, false);
    // The pending run is queued before the colour switch or doubled escape, so that the bytes keep
    // their order.
    runStart = i;
    if (color != current) {
      char pair[2] = {kEscape, color};
      queue(pair, 2, true);
      current = color;
    }
    if (escapeChar) {
      const char doubled[2] = {kEscape, kEscape};
      queue(doubled, 2, true);
      runStart = i + 1;
    }
  }
  if (length > runStart) queue(text + runStart, length - runStart, false);
  return rc;
}

// Waits for the reply to the packet: 0 when it names the packet, -1 when none came, else
// the failure.
int UdpTextChannel::waitReply() {
  // A result of -1 makes sendPacket try again; any other result ends its loop, so a reply with a
  // wrong number is reported and not resent.
  if (!waitReadable(replyWait / 1000, replyWait % 1000)) return -1;
  char reply[200];
  if (receive(reply, sizeof reply, nullptr, 0) <= 0) return -1;
  const char *number = strstr(reply, ",rep");
  if (!number) return printError("wrong -duplex reply received: %.30s", reply) + 9;
  int answered = atoi(number + 4);
  if (answered < packetRequest)
    return printWarning("duplex: old reply record (%d/%d), lines may be duplicated\n", packetRequest, answered) + 5;
  if (answered > packetRequest)
    return printWarning("duplex: wrong reply record (%d/%d), lines may be invalid\n", packetRequest, answered) + 5;
  return 0;
}

// Sends the open packet and empties it whatever the result, so a failed packet is lost and the
// next addData starts a new header. Only a missing reply in duplex mode leads to a resend; a send
// error ends the loop at once.
int UdpTextChannel::sendPacket(bool split) {
  if (!packetFill) return 0;
  if (split && !raw) packet[lineFlagPos] = 's';
  int rc = -1;
  for (int attempt = 0; attempt < kSendTries && rc == -1; attempt++) {
    if (!raw) packet[retryPos] = static_cast<char>('0' + attempt);
    rc = send(packet, packetFill);
    if (!rc && duplex) rc = waitReply();
  }
  if (rc == -1) rc = printError("line broken, failed to send package %d times.\n", kSendTries) + 9;
  packetFill = headerLength = 0;
  return rc;
}

// Echoes the request and retry numbers of the datagram just parsed and notes them in the slot,
// where receiveText uses the retry number to recognise a resend.
int UdpTextChannel::sendReply(UdpSender *slot) {
  char reply[100];
  int length = snprintf(reply, sizeof reply, ":pxktxt:v100,rep%d,rt%d,ok\n\n", receivedRequest, receivedRetry);
  int sent = sendto(sock, reply, length, 0, reinterpret_cast<sockaddr *>(&lastSender), sizeof lastSender);
  slot->repliedRequest = receivedRequest;
  slot->repliedRetry = receivedRetry;
  return sent == length ? 0 : 10;
}

int UdpTextChannel::senderSlot(const sockaddr_in &from, bool *known) {
  int chosen = -1;
  for (int i = 0; i < kUdpSenders; i++) {
    const UdpSender &slot = senders[i];
    if (slot.firstSeen && slot.address.sin_addr.s_addr == from.sin_addr.s_addr && slot.address.sin_port == from.sin_port) {
      *known = true;
      return i;
    }
    // Picks a free slot (firstSeen 0) if there is one, else the sender first seen longest ago,
    // however recently it was heard. With 500, 300, 0, 0 the third slot is taken.
    if (chosen < 0 || (senders[chosen].firstSeen && slot.firstSeen < senders[chosen].firstSeen)) chosen = i;
  }
  *known = false;
  UdpSender &slot = senders[chosen];
  memset(&slot, 0, sizeof slot);
  int64_t now = getTickCount64();
  // Zero marks a free slot, so a tick of 0 is stored as 1.
  slot.firstSeen = now > 0 ? now : 1;
  slot.address = from;
  slot.color = 'd';
  return chosen;
}

// Parses the header of a text datagram in the receive buffer. The header is copied within
// its own buffer, however long the datagram's header is.
bool UdpTextChannel::parseTextHeader(int length, int *bodyStart, char *announced) {
  *announced = 0;
  if (length < 8 || memcmp(receiveBuf, kTextMark, 8)) return false;
  int end = -1;
  for (int i = 8; i + 1 < length && end < 0; i++)
    if (receiveBuf[i] == '\n' && receiveBuf[i + 1] == '\n') end = i + 2;
  if (end < 0) return false;
  *bodyStart = end;
  // Only the copy is cut; the body start comes from the full datagram, so a long header loses its
  // later lines but no text.
  int copied = end < kUdpHeaderCopySize - 1 ? end : kUdpHeaderCopySize - 1;
  memcpy(headerCopy, receiveBuf, copied);
  headerCopy[copied] = 0;
  char *lineEnd = strchr(headerCopy, '\n');
  // Ending the string at the first line confines the field search to it; the line end is put back
  // once the other lines are read.
  if (lineEnd) *lineEnd = 0;
  for (const char *field = strchr(headerCopy, ','); field; field = strchr(field + 1, ',')) {
    const char *word = field + 1;
    if (startsWith(word, "req")) receivedRequest = atoi(word + 3);
    else if (startsWith(word, "rt")) receivedRetry = atoi(word + 2);
    else if (startsWith(word, "copy")) replyWanted = 1;
    else if (startsWith(word, "cs1")) colorText = 1;
    else if (colorText && startsWith(word, "sc")) *announced = word[2];
  }
  for (const char *line = lineEnd ? lineEnd + 1 : nullptr; line && *line;) {
    const char *next = strchr(line, '\n');
    if (next == line + 6 && !strncmp(line, ":clear", 6)) clearRequest = 1;
    line = next ? next + 1 : nullptr;
  }
  if (lineEnd) *lineEnd = '\n';
  return true;
}

// Writes each character beside its colour, never more than it reads. From a, escape, r, b, escape,
// escape come a, b and one escape character, the last two in r. currentColor outlives the call so
// that the sender's next datagram can continue in it.
void UdpTextChannel::splitColorText(const char *body, int length) {
  int out = 0;
  for (int i = 0; i < length; i++) {
    char c = body[i];
    if (colorText && c == kEscape) {
      if (i + 1 >= length) {
        printWarning("invalid control sequence in color text\n");
      } else if (body[++i] != kEscape) {
        currentColor = body[i];
        continue;
      }
    }
    decodedText[out] = c;
    decodedColors[out++] = currentColor;
  }
  heldLength = out;
}

// Returns 1 when collected text must be taken before more can be added, else 0. Zero also covers
// text just appended, so takeText is worth calling either way.
int UdpTextChannel::receiveText() {
  // A datagram held back by the last call is appended first, and nothing is received until then.
  if (!heldLength) {
    currentColor = 'd';
    replyWanted = inSequence = colorText = lastWasRaw = 0;
    receivedRequest = receivedRetry = 0;
    sockaddr_in from;
    int length = receive(receiveBuf, kUdpReceiveSize, &from, sizeof from);
    if (length <= 0) return 0;
    lastSender = from;
    bool known = false;
    int slotIndex = senderSlot(from, &known);
    bool senderChanged = slotIndex != currentSlot;
    currentSlot = slotIndex;
    UdpSender *slot = &senders[slotIndex];
    int bodyStart = 0;
    char announced = 0;
    if (parseTextHeader(length, &bodyStart, &announced)) {
      // A resend repeats the last request number with the next retry number: after request 7 retry
      // 0 comes 7 retry 1. This must be tested before sendReply, which overwrites repliedRetry.
      bool resend = known && receivedRequest == slot->lastRequest && receivedRetry == slot->repliedRetry + 1;
      inSequence = resend || (known && receivedRequest == slot->lastRequest + 1);
      slot->lastRequest = receivedRequest;
      // A packet begun in the middle of a text announces no colour, so it continues in the one its
      // predecessor ended with.
      if (inSequence && colorText) currentColor = slot->color;
      if (announced) currentColor = announced;
      // A resend is answered again (its first reply may be the one that got lost), but its
      // text arrived already.
      if (replyWanted) sendReply(slot);
      slot->repliedRetry = receivedRetry;
      if (resend) return 0;
      splitColorText(receiveBuf + bodyStart, length - bodyStart);
      slot->color = currentColor;
    } else {
      lastWasRaw = 1;
      memcpy(decodedText, receiveBuf, length);
      memset(decodedColors, 'd', length);
      heldLength = length;
    }
    // A change of sender or a gap in the numbers starts a new message; a raw datagram does so only
    // if rawMessages is set.
    newMessage = lastWasRaw ? rawMessages : senderChanged || !inSequence;
  }
  // The decoded datagram stays held here, so neither text is lost or mixed; the call repeats its 1
  // until takeText empties the collection.
  if (collectedLength && (newMessage || collectedLength + heldLength > kUdpCollectSize)) {
    textReady = 1;
    return 1;
  }
  if (!collectedLength) firstSender = lastSender;
  memcpy(collected + collectedLength, decodedText, heldLength);
  memcpy(collectedColors + collectedLength, decodedColors, heldLength);
  collectedLength += heldLength;
  // A collection filled to kUdpCollectSize puts its zero at that index, so both arrays need a byte
  // beyond that size.
  collected[collectedLength] = collectedColors[collectedLength] = 0;
  heldLength = 0;
  return 0;
}

// Without a line end, text is held back for the rest of its line, unless receiveText marked it
// ready or it is a raw message. The pointers lead into the channel's own buffers and hold only
// until the next receiveText. The sender given is that of the first datagram collected.
const char *UdpTextChannel::takeText(const char **colors, sockaddr_in *sender) {
  if (!collectedLength) return nullptr;
  char last = collected[collectedLength - 1];
  if (!textReady && !(lastWasRaw && rawMessages) && last != '\n' && last != '\r') return nullptr;
  if (colors) *colors = collectedColors;
  if (sender) *sender = firstSender;
  collectedLength = 0;
  textReady = 0;
  return collected;
}

// Reading the request clears it, so several clear lines received before the call count as one.
const char *UdpTextChannel::takeClearRequest() {
  if (!clearRequest) return nullptr;
  clearRequest = 0;
  return "clear";
}

// A negative code means the last socket error, so call it before another socket call changes that.
// The text sits in one static buffer that the next call overwrites: WSAECONNRESET gives
// "status=10054 (ECONNRESET)".
const char *wsaErrorName(int code) {
  struct Name {
    int code;
    const char *text;
  };
  static const Name kNames[] = {
      {WSAEWOULDBLOCK, "EWOULDBLOCK"},   {WSAEINPROGRESS, "EINPROGRESS"},
      {WSAEALREADY, "EALREADY"},         {WSAENOTSOCK, "ENOTSOCK"},
      {WSAEDESTADDRREQ, "EDESTADDRREQ"}, {WSAEMSGSIZE, "EMSGSIZE"},
      {WSAEPROTOTYPE, "EPROTOTYPE"},     {WSAENOPROTOOPT, "ENOPROTOOPT"},
      {WSAEPROTONOSUPPORT, "EPROTONOSUPPORT"}, {WSAESOCKTNOSUPPORT, "ESOCKTNOSUPPORT"},
      {WSAEOPNOTSUPP, "EOPNOTSUPP"},     {WSAEPFNOSUPPORT, "EPFNOSUPPORT"},
      {WSAEAFNOSUPPORT, "EAFNOSUPPORT"}, {WSAEADDRINUSE, "EADDRINUSE"},
      {WSAEADDRNOTAVAIL, "EADDRNOTAVAIL"}, {WSAENETDOWN, "ENETDOWN"},
      {WSAENETUNREACH, "ENETUNREACH"},   {WSAENETRESET, "ENETRESET"},
      {WSAECONNABORTED, "ECONNABORTED"}, {WSAECONNRESET, "ECONNRESET"},
      {WSAENOBUFS, "ENOBUFS"},           {WSAEISCONN, "EISCONN"},
      {WSAENOTCONN, "ENOTCONN"},         {WSAESHUTDOWN, "ESHUTDOWN"},
      {WSAETOOMANYREFS, "ETOOMANYREFS"}, {WSAETIMEDOUT, "ETIMEDOUT"},
      {WSAECONNREFUSED, "ECONNREFUSED"}, {WSAELOOP, "ELOOP"},
      {WSAENAMETOOLONG, "ENAMETOOLONG"}, {WSAEHOSTDOWN, "EHOSTDOWN"},
      {WSAEHOSTUNREACH, "EHOSTUNREACH"}, {WSAENOTEMPTY, "ENOTEMPTY"},
      {WSAEUSERS, "EUSERS"},             {WSAEDQUOT, "EDQUOT"},
      {WSAESTALE, "ESTALE"},             {WSAEREMOTE, "EREMOTE"}};
  static char text[190];
  if (code < 0) code = WSAGetLastError();
  for (const Name &entry : kNames) {
    if (entry.code != code) continue;
    snprintf(text, sizeof text, "status=%d (%s)", code, entry.text);
    return text;
  }
  snprintf(text, sizeof text, "status=%d", code);
  return text;
}

// Only the escape byte is replaced, so its colour letter follows as plain text: a, escape, r, b,
// line feed prints as a{COL}rb{LF}.
void dumpColorText(const char *label, const char *text) {
  printf("%s : \"", label);
  for (const char *c = text; *c; c++) {
    if (*c == '\n')
      fputs("{LF}", stdout);
    else if (*c == '\r')
      fputs("{CR}", stdout);
    else if (*c == kEscape)
      fputs("{COL}", stdout);
    else
      putchar(*c);
  }
  printf("\"\n");
}
