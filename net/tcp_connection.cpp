// One TCP connection: bounded waits, exact reads, protocol lines that take no byte after
// their line end (so what follows stays in the socket for the caller), lines sent with CR LF.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/host_callbacks.h"
#include "core/numbers.h"
#include "core/printers.h"
#include "core/sockets.h"
#include "core/strings.h"
#include "core/transfer_stats.h"
#include "net/tcp_layer.h"

// Bounds a single wait and, by default, a whole answer under AnswerDeadline.
int32_t gNetWaitSeconds = 30;

// The abort flag is looked at this often during a wait.
static const int64_t kWaitSliceMs = 500;
// How long a peer that was asked to close after its answer may take to do so before the
// answer counts as ended; a peer that keeps the connection costs no more than this.
static const int64_t kEndGraceMs = 500;

void setNetWaitSeconds(int32_t seconds) { gNetWaitSeconds = seconds > 0 ? seconds : 1; }

bool netStopped() { return gAbortFlag.load(std::memory_order_relaxed); }

// Returns 0 without a message after the user's stop. The text, at most 999 characters, goes on
// through "%s" so that a percent sign in it is not read as a format again.
int printNetError(const char *format, ...) {
  if (netStopped()) return 0;
  char text[1000];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return printError("%s", text);
}

// Takes hold only of a connection that has no deadline yet: a nested guard keeps a null con, so
// the outer deadline stays in force until the outer guard ends. A byTick of 0 means
// gNetWaitSeconds from now.
AnswerDeadline::AnswerDeadline(TcpCon *con, int64_t byTick) : con(con && !con->answerDeadline ? con : nullptr) {
  if (this->con)
    this->con->answerDeadline = byTick ? byTick : getTickCount64() + static_cast<int64_t>(gNetWaitSeconds) * 1000;
}

AnswerDeadline::~AnswerDeadline() {
  if (con) con->answerDeadline = 0;
}

// Returns 0 when ready, 1 at the time limit, 2 on abort, 9 when select fails. A limit of 1200 ms
// on a quiet socket is waited in slices of about 500, 500 and 200 ms.
int waitSocket(SOCKET socket, bool forWrite, int64_t limitMs) {
  int64_t start = getTickCount64();
  for (;;) {
    if (gAbortFlag.load(std::memory_order_relaxed)) return 2;
    int64_t left = limitMs - (getTickCount64() - start);
    if (left <= 0) return 1;
    int64_t slice = left < kWaitSliceMs ? left : kWaitSliceMs;
    fd_set ready, failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(socket, &ready);
    FD_SET(socket, &failed);
    timeval timeout = {static_cast<long>(slice / 1000), static_cast<long>(slice % 1000 * 1000)};
    // Winsock reports a failed connect in the except set, so a write wait watches it too. That
    // also returns 0, and connectTo must then ask the socket for its error.
    int rc = ::select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, forWrite ? &failed : nullptr,
                      &timeout);
    if (rc == SOCKET_ERROR) return 9;
    if (rc > 0) return 0;
  }
}

TcpCon::TcpCon(SOCKET socket, TcpCore *core, int32_t trace)
    : ownerCore(core), sock(socket), lineBuf(nullptr), traceLine(trace), createTick(getTickCount64()),
      waitForData(1), broken(0), answerDeadline(0) {}

// The owner must close first: a socket still open here is reported with its trace line, then
// closed.
TcpCon::~TcpCon() {
  if (sock != INVALID_SOCKET) {
    printError("missing close on tcpcon %p hsock %xh line %d", static_cast<void *>(this),
               static_cast<unsigned>(sock), traceLine);
    close();
  }
  free(lineBuf);
  lineBuf = nullptr;
}

void TcpCon::close() {
  if (sock != INVALID_SOCKET) closeSocket(sock, true, true);
  sock = INVALID_SOCKET;
}

int TcpCon::setBlocking(int flag) {
  // The socket itself stays non-blocking; the flag only decides whether receiveSome waits for data
  // or returns -1 at once, without marking the connection broken.
  waitForData = flag != 0;
  return 0;
}

// The peer as "address:port" for messages.
static const char *peerText(SOCKET socket, char *buffer, int size) {
  sockaddr_in peer;
  int length = sizeof peer;
  if (getpeername(socket, reinterpret_cast<sockaddr *>(&peer), &length))
    strcopy(buffer, "the peer", size);
  else
    snprintf(buffer, size, "%s:%u", inet_ntoa(peer.sin_addr), ntohs(peer.sin_port));
  return buffer;
}

// Returns the bytes got, 0 at the peer's orderly end, -1 otherwise. recv is tried before any wait,
// so data already there costs no select.
int TcpCon::receiveSome(char *destination, int count, int flags) {
  // After a failed wait the connection is out of step with its peer: nothing more is read.
  if (broken) return -1;
  TransferScope scope("read tcp");
  char peer[40];
  for (;;) {
    int64_t limit = static_cast<int64_t>(gNetWaitSeconds) * 1000;
    if (answerDeadline) {
      int64_t left = answerDeadline - getTickCount64();
      if (left <= 0) {
        printNetError("no complete answer from %s within %d s", peerText(sock, peer, sizeof peer), gNetWaitSeconds);
        break;
      }
      if (left < limit) limit = left;
    }
    int got = recv(sock, destination, count, flags);
    if (got > 0) {
      // Peeked bytes count only when they are taken, else each line read would count twice.
      if (!(flags & MSG_PEEK)) addTransferBytes(got);
      return got;
    }
    if (got == 0) return 0;
    // Every way a connection breaks is said here, once (nothing after the user's stop).
    int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK) {
      printNetError("connection to %s broken, error %d", peerText(sock, peer, sizeof peer), error);
      break;
    }
    if (!waitForData) return -1;
    int rc = waitSocket(sock, false, limit);
    // Under a deadline a timed-out wait goes round again: the top of the loop either finds time
    // left or reports the deadline as passed.
    if (rc == 0 || (rc == 1 && answerDeadline)) continue;
    if (rc == 1) printError("no data from %s within %d s", peerText(sock, peer, sizeof peer), gNetWaitSeconds);
    if (rc == 9) printNetError("select() failed, %d", WSAGetLastError());
    break;
  }
  broken = 1;
  return -1;
}

int64_t TcpCon::readExact(char *destination, int64_t count) {
  if (gAbortFlag.load(std::memory_order_relaxed)) return 0;
  int64_t done = 0;
  while (done < count) {
    int64_t left = count - done;
    int got = receiveSome(destination + done, left > 0x40000000 ? 0x40000000 : static_cast<int>(left), 0);
    if (got <= 0) break;
    done += got;
  }
  // Less than count when the peer ended, the connection failed or the user stopped.
  return done;
}

int TcpCon::bytesAfterEnd() {
  if (broken || waitSocket(sock, false, kEndGraceMs)) return 0;
  char probe[1024];
  // Peeked, so the bytes stay in the socket. An orderly end, silence and an error all give 0.
  int got = recv(sock, probe, sizeof probe, MSG_PEEK);
  return got > 0 ? got : 0;
}

int TcpCon::send(const char *bytes, int count) {
  TransferScope scope("send tcp");
  int done = 0;
  while (done < count) {
    int sent = ::send(sock, bytes + done, count - done, 0);
    if (sent > 0) {
      done += sent;
      continue;
    }
    if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK &&
        !waitSocket(sock, true, static_cast<int64_t>(gNetWaitSeconds) * 1000))
      continue;
    broken = 1;
    // A partial count tells the caller that some bytes went out; SOCKET_ERROR means none did.
    return done ? done : SOCKET_ERROR;
  }
  return done;
}

// Made on first use and shared by reading and sending: a line kept here lasts only until the next
// one is read or sent through it.
char *TcpCon::lineBuffer(int *size) {
  if (!lineBuf) lineBuf = static_cast<char *>(calloc(kLineBufferSize + 100, 1));
  if (size) *size = lineBuf ? kLineBufferSize : 0;
  return lineBuf;
}

char *TcpCon::readRawLine(char *buffer, int size, int *length) {
  *length = 0;
  if (!buffer) {
    buffer = lineBuffer(&size);
    if (!buffer) return nullptr;
  }
  if (size < 1) return nullptr;
  int filled = 0;
  buffer[0] = 0;
  // What is there is looked at first and only the line is taken, so the bytes after it stay
  // in the socket for the caller (one receive per byte costs far more).
  bool lineEnd = false;
  // Ten bytes stay free: with size 100 at most 90 are taken, and a longer line comes back without
  // its '\n'.
  while (!lineEnd && size - filled > 10) {
    int seen = receiveSome(buffer + filled, size - 10 - filled, MSG_PEEK);
    if (seen < 1) return nullptr;
    const char *newline = static_cast<const char *>(memchr(buffer + filled, '\n', seen));
    lineEnd = newline != nullptr;
    // If the peek shows "220 ok\r\n331", the '\n' is at index 7: 8 bytes are taken and "331" stays
    // in the socket.
    int take = lineEnd ? static_cast<int>(newline - (buffer + filled)) + 1 : seen;
    while (take > 0) {
      int got = receiveSome(buffer + filled, take, 0);
      if (got < 1) return nullptr;
      filled += got;
      take -= got;
    }
    buffer[filled] = 0;
  }
  *length = filled;
  return buffer;
}

char *TcpCon::finishLine(char *line) {
  cutLineEnd(line);
  if (ownerCore && ownerCore->verbose) printf("< %s\n", line);
  return line;
}

char *TcpCon::readLine(char *buffer, int size) {
  int length;
  buffer = readRawLine(buffer, size, &length);
  return buffer ? finishLine(buffer) : nullptr;
}

char *TcpCon::readWholeLine(char *buffer, int size, bool *tooLong) {
  *tooLong = false;
  int length;
  buffer = readRawLine(buffer, size, &length);
  if (!buffer) return nullptr;
  // The rest of an overlong line is still in the socket and would pass for the next line, so the
  // connection is given up. readLine returns such a line in pieces.
  if (!length || buffer[length - 1] != '\n') {
    *tooLong = true;
    broken = 1;
    return nullptr;
  }
  return finishLine(buffer);
}

int TcpCon::sendBufferedLine(int length) {
  // A text that brings its own CR LF gets no second one; otherwise lineBuf needs room for three
  // bytes after length.
  if (length < 2 || lineBuf[length - 2] != '\r' || lineBuf[length - 1] != '\n') {
    lineBuf[length++] = '\r';
    lineBuf[length++] = '\n';
    lineBuf[length] = 0;
  }
  return send(lineBuf, length) == length ? 0 : 9;
}

int TcpCon::sendLine(const char *text) {
  int length = static_cast<int>(strlen(text));
  if (length > kLineRoom) return printError("string overflow on send: %.200s", text) + 9;
  if (!lineBuffer(nullptr)) return printError("out of memory: line buffer") + 9;
  // Moved, not copied, because text may lie in lineBuf itself.
  memmove(lineBuf, text, length + 1);
  return sendBufferedLine(length);
}

int TcpCon::sendLineFormat(const char *format, ...) {
  if (!lineBuffer(nullptr)) return printError("out of memory: line buffer") + 9;
  va_list args;
  va_start(args, format);
  // The result is the length of the full text, so an overlong line is cut to kLineRoom below,
  // where sendLine refuses it. No argument may point into lineBuf.
  int length = vsnprintf(lineBuf, kLineRoom + 1, format, args);
  va_end(args);
  if (length < 0) return 9;
  return sendBufferedLine(length > kLineRoom ? kLineRoom : length);
}
