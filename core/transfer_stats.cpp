/*
 * Keeps one shared record of a running transfer: label, start tick, byte total and an extra value.
 * start() sets the label and clock, the add and set functions feed the figures, and get() reads
 * them back; the free functions forward to gTransferStats.
 */
#include "core/transfer_stats.h"

#include "core/init_order.h"
#include "core/numbers.h"
#include "core/strings.h"

PXK_LIB_GLOBAL TransferStats gTransferStats;

// Null text ends the measurement, after which get answers null. The byte total and extra value are
// left alone.
void TransferStats::start(const char *text) {
  label[0] = 0;
  startTick.store(0, std::memory_order_relaxed);
  if (!text) return;
  strcopy(label, text, sizeof label);
  startTick.store(getTickCount64(), std::memory_order_relaxed);
}

// Without a label the outputs are not written, so callers test the result first. The returned text
// lies inside the record and changes with the next start.
const char *TransferStats::get(int64_t *elapsedMs, int64_t *bytes, int64_t *extraValue) const {
  if (!label[0]) return nullptr;
  int64_t started = startTick.load(std::memory_order_relaxed);
  if (started <= 0) {
    *elapsedMs = *bytes = *extraValue = 0;
  } else {
    *elapsedMs = getTickCount64() - started;
    *bytes = byteTotal.load(std::memory_order_relaxed);
    *extraValue = extra.load(std::memory_order_relaxed);
  }
  return label;
}

void TransferStats::clearBytes() {
  byteTotal.store(0, std::memory_order_relaxed);
  extra.store(0, std::memory_order_relaxed);
}

TransferScope::TransferScope(const char *label) { gTransferStats.start(label); }

const char *getTransferStats(int64_t *elapsedMs, int64_t *bytes, int64_t *extraValue) {
  return gTransferStats.get(elapsedMs, bytes, extraValue);
}

void addTransferBytes(int64_t n) { gTransferStats.addBytes(n); }

void setTransferExtra(int64_t value) { gTransferStats.setExtra(value); }

void clearTransferBytes() { gTransferStats.clearBytes(); }

// Both calls are needed, since start does not clear the totals.
void resetTransferStats() {
  gTransferStats.start(nullptr);
  gTransferStats.clearBytes();
}
