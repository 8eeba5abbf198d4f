// Downloads from the local test server through the HTTP client and compares each time with a
// plain socket loop that receives the same response into one buffer: a 50 MB body, and a
// body of 200,000 one-byte chunks read as a load reads a URL (through the item).
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_build.h"
#include "bench/bench_clock.h"
#include "core/coi.h"
#include "core/general_options.h"
#include "net/http_client.h"
#include "net/proxy.h"
#include "net/tcp_layer.h"

namespace {

const int64_t kBodySize = 50LL * 1024 * 1024;
const int kChunkCount = 200000;

// The baseline: a blocking socket, one request, receives into a new buffer until the server
// ends (the client too allocates the body's buffer for every download).
double timePlain(int port, const std::string &path, int64_t capacity, int64_t *received) {
  double t0 = nowMs();
  char *buffer = static_cast<char *>(malloc(static_cast<size_t>(capacity)));
  SOCKET sock = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  *received = 0;
  if (connect(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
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

// A URL read whole through the item, as a load reads it.
double timeItem(int port, const std::string &path, int64_t *received) {
  std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
  double t0 = nowMs();
  Coi *item = new Coi(url.c_str(), nullptr);
  char *bytes = nullptr;
  *received = 0;
  if (!item->readWhole(gMemLimit, &bytes, received)) free(bytes);
  Coi::destroy(item);
  return nowMs() - t0;
}

struct Best {
  double client = 1e30, plain = 1e30;
  void take(double clientMs, double plainMs) {
    if (clientMs < client) client = clientMs;
    if (plainMs < plain) plain = plainMs;
  }
};

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: net_download_bench <port of the test server>\n");
    return 2;
  }
  int port = atoi(argv[1]);
  setProxy("", 0);
  if (startNetwork()) return 1;
  Best whole, chunks;
  int64_t plainBytes = 0, clientBytes = 0, chunkBytes = 0, chunkWire = 0;
  std::string chunkPath = "/chunks/" + std::to_string(kChunkCount);
  // The first round warms the server's cached bodies; the best of the rest counts.
  for (int round = 0; round < 8; round++) {
    double client = timeClient(port, &clientBytes);
    double plain = timePlain(port, "/bytes/" + std::to_string(kBodySize), kBodySize + 4096, &plainBytes);
    if (round) whole.take(client, plain);
  }
  for (int round = 0; round < 3; round++) {
    double client = timeItem(port, chunkPath, &chunkBytes);
    double plain = timePlain(port, chunkPath, 8LL * kChunkCount + 4096, &chunkWire);
    if (round) chunks.take(client, plain);
  }
  if (clientBytes != kBodySize || plainBytes < kBodySize || chunkBytes != kChunkCount || chunkWire < kChunkCount) {
    fprintf(stderr, "download failed: client %lld, plain %lld, chunked %lld, its wire %lld bytes\n",
            static_cast<long long>(clientBytes), static_cast<long long>(plainBytes), static_cast<long long>(chunkBytes),
            static_cast<long long>(chunkWire));
    return 1;
  }
  printf("http download of %lld MB: client %.0f ms, plain socket loop %.0f ms, ratio %.2f (%s)\n",
         static_cast<long long>(kBodySize >> 20), whole.client, whole.plain, whole.client / whole.plain, benchBuild());
  printf("http load of %d one-byte chunks (%.1f MB on the wire): client %.0f ms, plain socket loop %.0f ms, ratio %.1f (%s)\n",
         kChunkCount, chunkWire / 1e6, chunks.client, chunks.plain, chunks.client / chunks.plain, benchBuild());
  stopNetwork();
  return 0;
}
