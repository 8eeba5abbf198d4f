#pragma once
// Figures of the current open or download: the loader thread writes them, the GUI's
// transfer status box reads them.
#include <atomic>
#include <cstdint>

struct TransferStats {
  char label[201];
  std::atomic<int64_t> startTick;  // 0: not started
  std::atomic<int64_t> byteTotal;
  std::atomic<int64_t> extra;

  TransferStats() : label(), startTick(0), byteTotal(0), extra(0) {}

  // Starts a transfer with the label (at most 200 characters); without one nothing runs.
  void start(const char *text);
  // Null without a label (outputs untouched); else the label with elapsed ms, bytes, extra.
  const char *get(int64_t *elapsedMs, int64_t *bytes, int64_t *extraValue) const;
  void addBytes(int64_t n) { byteTotal.fetch_add(n, std::memory_order_relaxed); }
  void setExtra(int64_t value) { extra.store(value, std::memory_order_relaxed); }
  void clearBytes();
};

extern TransferStats gTransferStats;

// Starts gTransferStats with the label for the life of a connection or request.
struct TransferScope {
  explicit TransferScope(const char *label);
};

const char *getTransferStats(int64_t *elapsedMs, int64_t *bytes, int64_t *extraValue);
void addTransferBytes(int64_t n);
void setTransferExtra(int64_t value);
void clearTransferBytes();
void resetTransferStats();
