// Downloads a 50 MB body from the local test server through the HTTP client and compares the
// time with a plain socket loop that receives the same response into one buffer.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "net/http_client.h"
#include "net/proxy.h"
#include "net/tcp_layer.h"

namespace {

const int64_t kBodySize = 50LL * 1024 * 1024;

// The baseline: a blocking socket, one request, receives into a new buffer until the server
// ends (the client too allocates the body's buffer for every download).
double timePlain(int port, int64_t *received) {
  double t0 = nowMs();
  size_t capacity = static_cast<size_t>(kBodySize) + 4096;
  char *buffer = static_cast<char *>(malloc(capacity));
  SOCKET sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  *received = 0;
  if (connect(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
    std::string request = "GET /bytes/" + std::to_string(kBodySize) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    send(sock, request.data(), static_cast<int>(request.size()), 0);
    int got;
    while (buffer && (got = recv(sock, buffer + *received, static_cast<int>(capacity - *received), 0)) > 0)
      *received += got;
  }
  closesocket(sock);
  free(buffer);
  return nowMs() - t0;
}

double timeClient(int port, int64_t *received) {
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/bytes/" + std::to_string(kBodySize);
  double t0 = nowMs();
  HttpClient client("http://127.0.0.1");
  char *bytes = nullptr;
  *received = 0;
  if (!client.loadWhole(url.c_str(), kBodySize + 1000, &bytes, received)) free(bytes);
  return nowMs() - t0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: net_download_bench <port of the test server>\n");
    return 2;
  }
  int port = atoi(argv[1]);
  setProxy("", 0);
  if (startNetwork()) return 1;
  double plainBest = 1e30, clientBest = 1e30;
  int64_t plainBytes = 0, clientBytes = 0;
  // The first round warms the server's cached body; the best of the rest counts.
  for (int round = 0; round < 8; round++) {
    double client = timeClient(port, &clientBytes);
    double plain = timePlain(port, &plainBytes);
    if (round == 0) continue;
    if (plain < plainBest) plainBest = plain;
    if (client < clientBest) clientBest = client;
  }
  if (clientBytes != kBodySize || plainBytes < kBodySize) {
    fprintf(stderr, "download failed: client %lld, plain %lld bytes\n", static_cast<long long>(clientBytes),
            static_cast<long long>(plainBytes));
    return 1;
  }
  printf("http download of %lld MB: client %.0f ms, plain socket loop %.0f ms, ratio %.2f (%s)\n",
         static_cast<long long>(kBodySize >> 20), clientBest, plainBest, clientBest / plainBest, benchBuild());
  stopNetwork();
  return 0;
}
