#pragma once
// The TCP layer under the HTTP and FTP clients: one connection record per socket with its
// line buffer, and the socket core that owns a client's connections and its select set.
//
// Sockets are non-blocking underneath: every wait for a peer (connect, receive, select) goes
// through waitSocket, so no wait outlasts the network wait limit and the abort flag ends any
// of them within half a second.
#include <winsock2.h>

#include <cstdint>

struct TcpCore;

// The longest wait for a silent peer, in seconds (30 unless the host sets another).
extern int32_t gNetWaitSeconds;
void setNetWaitSeconds(int32_t seconds);

// The user's stop: a network failure that follows it is no failure to report.
bool netStopped();
// printError, unless the user stopped the load; 0.
int printNetError(const char *format, ...) __attribute__((format(gnu_printf, 1, 2)));

// Waits until the socket is readable (or writable, which also reports a failed connect),
// at most limitMs. 0 ready, 1 the limit passed, 2 the abort flag was set, 9 select failed.
int waitSocket(SOCKET socket, bool forWrite, int64_t limitMs);

enum {
  kLineBufferSize = 4096,       // usable size of a connection's line buffer
  kLineRoom = kLineBufferSize - 10,
  kMaxConnections = 198,
  kSocketSetSize = 200,
  kTraceConnect = 1609,
  kTraceListen = 1505,
  kTraceAccept = 1566,
  kTracePassive = 2656,
  kNoSocket = 1,        // connectTo: no socket could be made
  kConnectAborted = 2,  // connectTo: the abort flag ended the wait
  // A protocol answer (a response head, a greeting, a reply) holds at most this much.
  kAnswerByteLimit = 65536,
  kAnswerLineLimit = 1000
};

struct TcpCon {
  TcpCore *ownerCore;
  SOCKET sock;        // INVALID_SOCKET while closed
  char *lineBuf;      // kLineBufferSize + 100 bytes, made on first use
  int32_t traceLine;  // the place that made the connection, for the missing-close message
  int64_t createTick;
  uint8_t waitForData;  // 0: a receive finds what is there and does not wait
  uint8_t broken;       // a wait ended at the limit, by the abort flag or by an error (said)
  int64_t answerDeadline;  // 0, or the tick by which the answer being read must be complete

  TcpCon(SOCKET socket, TcpCore *core, int32_t trace);
  ~TcpCon();
  TcpCon(const TcpCon &) = delete;
  TcpCon &operator=(const TcpCon &) = delete;

  void close();
  // Flag 0: receives no longer wait for data; any other value: they wait (bounded).
  int setBlocking(int flag);
  // Bytes received until the count is reached or the peer ends; 0 at once on the abort flag.
  int64_t readExact(char *destination, int64_t count);
  // The bytes unchanged; the count sent, or SOCKET_ERROR.
  int send(const char *bytes, int count);
  // The bytes that have arrived (waiting for the first within the limits), left in the
  // socket: the count, 0 when the peer ended, -1 on a failure.
  int peekSome(char *destination, int count) { return receiveSome(destination, count, MSG_PEEK); }
  char *lineBuffer(int *size);
  // One line as it came, its length into *length: with its LF, or a piece without one when
  // the line is longer than size - 10 bytes. Null when the peer ends first or a wait fails.
  char *readRawLine(char *buffer, int size, int *length);
  // Bytes that follow the end of an answer whose length was stated (the peer was asked to
  // close after it): the count a short wait finds, 0 when the peer closed or stays quiet.
  int bytesAfterEnd();
  // One line without its line end (at most size - 10 bytes: a longer one comes in pieces);
  // null when the peer ends or a wait fails. A null buffer means the line buffer.
  char *readLine(char *buffer, int size);
  // A protocol line is whole or nothing: as readLine, but a line longer than size - 10 bytes
  // sets *tooLong and gives null, and the connection reads no more (it is out of step).
  char *readWholeLine(char *buffer, int size, bool *tooLong);
  // The text with CR LF appended unless it ends in CR LF; 0 when all of it went out, else 9.
  int sendLine(const char *text);
  int sendLineFormat(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  TcpCore *core() const { return ownerCore; }

 private:
  // One receive of at most count bytes (flags as for recv): the count, 0 when the peer
  // ended, -1 on a failure.
  int receiveSome(char *destination, int count, int flags);
  // Cuts the line end and echoes the line when the core is verbose.
  char *finishLine(char *line);
  int sendBufferedLine(int length);
};

// While it lives, what is read on the connection must arrive within one wait limit in total
// (or by the tick given), not per byte: a peer that trickles an answer cannot hold a load.
// Nested scopes keep the outer deadline.
class AnswerDeadline {
 public:
  explicit AnswerDeadline(TcpCon *con, int64_t byTick = 0);
  ~AnswerDeadline();
  AnswerDeadline(const AnswerDeadline &) = delete;
  AnswerDeadline &operator=(const AnswerDeadline &) = delete;

 private:
  TcpCon *con;
};

// A socket set in the Winsock layout, with room for kSocketSetSize sockets.
struct SocketSet {
  u_int count;
  SOCKET sockets[kSocketSetSize];
};

struct TcpCore {
  char *poolName;
  int32_t connCount;
  TcpCon *conns[kMaxConnections];
  SocketSet readSet;
  SocketSet selectSet;
  uint8_t verbose;
  int32_t locks;
  uint8_t orphaned;  // the pool let go of it while it was held; its last holder deletes it

  explicit TcpCore(const char *name);
  ~TcpCore();
  TcpCore(const TcpCore &) = delete;
  TcpCore &operator=(const TcpCore &) = delete;

  void reset();
  const char *name() const { return poolName; }
  // A client connection, within waitMs (0: the wait limit).
  int connect(const char *host, int port, TcpCon **out, int64_t waitMs = 0);
  // Connects a new socket to the address within waitMs (0: the wait limit), unreported: 0,
  // kNoSocket, kConnectAborted, 9 when the record could not be kept (reported), else the
  // socket error (WSAETIMEDOUT at the limit).
  int connectTo(const sockaddr_in &address, int32_t trace, const char *label, TcpCon **out, int64_t waitMs = 0);
  int listen(int port, TcpCon **out);
  int accept(TcpCon *server, TcpCon **out);
  // Waits until a socket of the core is readable: 0 and the connection (the wanted one, or
  // any when none is wanted), 1 when only other sockets are readable, 9 on a failure.
  int select(TcpCon **out, TcpCon *wanted);
  int addConnection(TcpCon *con);
  int removeConnection(TcpCon *con);
  int closeConnection(TcpCon *con);
  void closeAll();
  void deleteAll();
  int lock() { return ++locks; }
  int unlock() { return --locks; }
  int lockCount() const { return locks; }
  bool isVerbose() const { return verbose != 0; }
  void setVerbose(uint8_t on) { verbose = on; }
  int lastError() const { return WSAGetLastError(); }
  int requireNetwork() const;

 private:
  // Adds a new socket as a connection record; closes the socket when that fails.
  int adopt(SOCKET socket, int32_t trace, TcpCon **out);
};

// Starts the socket library once and takes the proxy from PXK_PROXY unless one was set.
int startNetwork();
void stopNetwork();
bool networkStarted();
