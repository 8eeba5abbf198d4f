#pragma once
// Shared pieces of the network tests: the ports of the servers the CTest fixture started on
// 127.0.0.1, a watchdog for every test, a clean network state and the captured messages.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/host_callbacks.h"
#include "net/http_client.h"
#include "net/proxy.h"
#include "net/tcp_layer.h"
#include "tests/core/message_capture.h"
#include "tests/test_paths.h"

namespace nettest {

// The port a fixture server wrote into "<name>.port"; 0 when there is none.
inline int serverPort(const char *name) {
  std::string path = testTempPath((std::string(name) + ".port").c_str());
  int port = 0;
  if (FILE *file = fopen(path.c_str(), "r")) {
    if (fscanf(file, "%d", &port) != 1) port = 0;
    fclose(file);
  }
  return port;
}

inline std::string httpUrl(const char *path, const char *host = "127.0.0.1") {
  return "http://" + std::string(host) + ":" + std::to_string(serverPort("http")) + path;
}

// The request lines the HTTP server saw since the last call.
inline std::string serverLog() {
  HttpClient reader("http://log");
  char *bytes = nullptr;
  int64_t size = 0;
  EXPECT_EQ(0, reader.loadWhole(httpUrl("/log").c_str(), kHtmlPageLimit, &bytes, &size));
  std::string log = bytes ? bytes : "";
  free(bytes);
  return log;
}

// The file "text.txt" of the fixture's kvt server.
inline std::string kvtText() {
  std::string text;
  char line[64];
  for (int i = 0; i < 3000; i++) {
    snprintf(line, sizeof line, "kvt line %05d of the block download test\n", i);
    text += line;
  }
  return text.substr(0, 100000);
}

// Ends the test program when a test runs far longer than any network wait it makes.
class Watchdog {
 public:
  explicit Watchdog(int seconds) : seconds_(seconds) {
    done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
  }
  ~Watchdog() {
    SetEvent(done_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    CloseHandle(done_);
  }
  Watchdog(const Watchdog &) = delete;
  Watchdog &operator=(const Watchdog &) = delete;

 private:
  static DWORD WINAPI run(void *self) {
    Watchdog *dog = static_cast<Watchdog *>(self);
    if (WaitForSingleObject(dog->done_, dog->seconds_ * 1000) == WAIT_TIMEOUT) {
      const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
      fprintf(stderr, "watchdog: %s.%s still running after %d s\n", test ? test->test_suite_name() : "?",
              test ? test->name() : "?", dog->seconds_);
      fflush(stderr);
      ExitProcess(3);
    }
    return 0;
  }
  int seconds_;
  HANDLE done_;
  HANDLE thread_;
};

// Every network test: a watchdog, messages captured, no proxy, the default wait limit.
class NetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAbortFlag = false;
    setNetWaitSeconds(30);
    gProxyHost[0] = 0;
    gProxyPort = 0;
    gProxyExplicit = 1;
    ASSERT_EQ(0, startNetwork());
  }
  void TearDown() override {
    gAbortFlag = false;
    setNetWaitSeconds(30);
  }

  // True when a captured message contains the text.
  static bool saw(const std::string &text) {
    for (const MessageCapture::Message &m : MessageCapture::messages())
      if (m.text.find(text) != std::string::npos) return true;
    return false;
  }
  static std::string allMessages() {
    std::string all;
    for (const MessageCapture::Message &m : MessageCapture::messages()) all += m.text + "\n";
    return all;
  }

  Watchdog watchdog{120};
  MessageCapture messages;
};

// A client connection and its server side, both of this process.
struct Loopback {
  TcpCore serverCore{"server"};
  TcpCore clientCore{"client"};
  TcpCon *listener = nullptr;
  TcpCon *server = nullptr;
  TcpCon *client = nullptr;

  Loopback() {
    EXPECT_EQ(0, serverCore.listen(0, &listener));
    EXPECT_EQ(0, clientCore.connect("127.0.0.1", port(), &client));
    EXPECT_EQ(0, serverCore.accept(listener, &server));
  }
  ~Loopback() {
    serverCore.closeAll();
    clientCore.closeAll();
  }
  int port() const {
    sockaddr_in address;
    int length = sizeof address;
    getsockname(listener->sock, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
  }
  void peerSends(const std::string &bytes) const {
    ASSERT_EQ(static_cast<int>(bytes.size()), server->send(bytes.data(), static_cast<int>(bytes.size())));
  }
  std::string peerReceives(int count) const {
    std::string bytes(count, '\0');
    bytes.resize(static_cast<size_t>(server->readExact(&bytes[0], count)));
    return bytes;
  }
  void peerCloses() {
    serverCore.closeConnection(server);
    server = nullptr;
  }
  // Accepts the next connection to the listener, sends it the bytes and closes it.
  void answerNext(const std::string &bytes) {
    TcpCon *side = nullptr;
    ASSERT_EQ(0, serverCore.accept(listener, &side));
    if (!bytes.empty()) {
      EXPECT_EQ(static_cast<int>(bytes.size()), side->send(bytes.data(), static_cast<int>(bytes.size())));
    }
    serverCore.closeConnection(side);
  }
};

// Sets the abort flag from another thread after a short pause, as the GUI does on Escape.
class DelayedAbort {
 public:
  explicit DelayedAbort(int milliseconds) : milliseconds_(milliseconds) {
    thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
  }
  ~DelayedAbort() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  DelayedAbort(const DelayedAbort &) = delete;
  DelayedAbort &operator=(const DelayedAbort &) = delete;

 private:
  static DWORD WINAPI run(void *self) {
    Sleep(static_cast<DelayedAbort *>(self)->milliseconds_);
    gAbortFlag = true;
    return 0;
  }
  int milliseconds_;
  HANDLE thread_;
};

}  // namespace nettest
