#include "interact/parallel_scan.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "store/text_block.h"
#include "view/view_state.h"

// Pieces of 4096 lines keep the threads evenly busy; below 32768 lines waking them costs more
// than they save.
ScanSpread gScanSpread = {0, 4096, 32768};

namespace {

const int kMaxScanThreads = 64;
const int kStopCheckLines = 1024;  // a worker looks at the stop request this often
// While the workers finish, the GUI thread looks at the input queue this often.
const DWORD kWaitSliceMs = 5;

// One thread's own: its folded line and, for a worker, the density bar that the GUI thread
// merges when the worker joined the scan. Apart, so that no two threads write into one cache
// line.
struct alignas(64) Scanner {
  MatchScratch scratch;
  uint8_t density[kDensitySlots];
  bool joined;
};

struct Pieces {
  ScanPiece *items;
  int32_t count, capacity;
};

// The workers wait for a new generation; the GUI thread publishes a scan, takes pieces along
// with them, withdraws the scan and waits until none works on it any more.
struct ScanThreads {
  CRITICAL_SECTION lock;
  CONDITION_VARIABLE start;
  CONDITION_VARIABLE finish;
  int32_t workers;  // started
  bool refused;     // the system would not start another
  const LineScan *job;
  int32_t jobThreads;  // workers with a slot below this take part
  uint32_t generation;
  int32_t busy;
  std::atomic<int32_t> nextPiece;
  std::atomic<bool> stop;

  ScanThreads() : workers(0), refused(false), job(nullptr), jobThreads(0), generation(0), busy(0), nextPiece(0),
                  stop(false) {
    InitializeCriticalSection(&lock);
    InitializeConditionVariable(&start);
    InitializeConditionVariable(&finish);
  }
};

ScanThreads gThreads;
Scanner gScanners[kMaxScanThreads];
Pieces gPieces;

int coreCount() {
  DWORD_PTR process = 0, system = 0;
  int count = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process; process &= process - 1) count++;
  if (count < 1) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    count = (int)info.dwNumberOfProcessors;
  }
  return count < 1 ? 1 : count;
}

void noteHit(const LineScan *scan, ScanPiece *piece, int line, uint8_t *density) {
  piece->hits++;
  if (piece->firstHit < 0) piece->firstHit = line;
  markDensityCell(density, scan->densityHeight, line, scan->densityTotal);
  if (!scan->flags) return;
  bool belowHeader = line >= piece->header || !scan->fileHeaders;
  scan->flags[line] |= scan->hitFlag | (belowHeader ? scan->shownFlag : 0);
  if (line != piece->header || !scan->fileHeaders) piece->shown++;
}

// Scans the piece's lines; false when the GUI thread's yield check or, on a worker, the stop
// request ended it early. The counts are kept apart until the end: the pieces lie side by side.
bool scanLines(const LineScan *scan, ScanPiece *piece, Scanner *scanner, uint8_t *density, YieldCheck *yield) {
  ScanPiece own = *piece;
  const TextBlock *block = own.block;
  scanner->scratch.kept = &own.errors;
  // Lines are read in place; a block still being filled has none, as lineWithAttr answers.
  bool indexed = !block->open && block->lineGroups;
  bool whole = true;
  for (int j = own.from; j < own.to; j++) {
    uint32_t attr;
    const char *text = indexed ? (attr = block->attrWords[j], block->lineStart(j)) : block->lineWithAttr(j, &attr);
    if (matchLine(scan->options, text, attr, scan->expr, scan->map, nullptr, nullptr, 0, nullptr, &scanner->scratch))
      noteHit(scan, &own, block->firstLine + j, density);
    own.scanned++;
    bool stop = yield ? yield->inputWaiting()
                      : (own.scanned % kStopCheckLines == 0 && gThreads.stop.load(std::memory_order_relaxed));
    if (stop) {
      whole = false;
      break;
    }
  }
  scanner->scratch.kept = nullptr;
  *piece = own;
  return whole;
}

// Takes pieces until none is left; false when it stopped early.
bool takePieces(const LineScan *scan, Scanner *scanner, uint8_t *density, YieldCheck *yield) {
  for (;;) {
    int index = gThreads.nextPiece.fetch_add(1, std::memory_order_relaxed);
    if (index >= gPieces.count || gThreads.stop.load(std::memory_order_relaxed)) return true;
    if (!scanLines(scan, &gPieces.items[index], scanner, density, yield)) return false;
  }
}

DWORD WINAPI scanThread(void *argument) {
  int slot = (int)(intptr_t)argument;
  Scanner *scanner = &gScanners[slot];
  ScanThreads &threads = gThreads;
  uint32_t seen = 0;
  EnterCriticalSection(&threads.lock);
  for (;;) {
    while (threads.generation == seen) SleepConditionVariableCS(&threads.start, &threads.lock, INFINITE);
    seen = threads.generation;
    const LineScan *scan = threads.job;
    if (!scan || slot >= threads.jobThreads) continue;
    threads.busy++;
    LeaveCriticalSection(&threads.lock);
    scanner->joined = true;
    takePieces(scan, scanner, scanner->density, nullptr);
    EnterCriticalSection(&threads.lock);
    if (--threads.busy == 0) WakeConditionVariable(&threads.finish);
  }
}

// Starts workers up to the count, as many as the system gives; answers how many run.
int startWorkers(int count) {
  while (gThreads.workers < count && !gThreads.refused) {
    int slot = gThreads.workers + 1;
    HANDLE thread = CreateThread(nullptr, 0, scanThread, (void *)(intptr_t)slot, 0, nullptr);
    if (!thread) {
      gThreads.refused = true;
      break;
    }
    CloseHandle(thread);
    gThreads.workers = slot;
  }
  return gThreads.workers;
}

// The threads this scan runs on, the GUI thread counted.
int threadsFor(int64_t lines) {
  int wanted = scanThreadCount();
  if (wanted > gPieces.count) wanted = gPieces.count;
  if (wanted < 2 || lines < gScanSpread.minimumLines) return 1;
  int workers = startWorkers(wanted - 1);
  return workers + 1 < wanted ? workers + 1 : wanted;
}

void publish(const LineScan *scan, int threads) {
  for (int slot = 1; slot < threads; slot++) {
    memset(gScanners[slot].density, 0, sizeof gScanners[slot].density);
    gScanners[slot].joined = false;
  }
  EnterCriticalSection(&gThreads.lock);
  gThreads.job = scan;
  gThreads.jobThreads = threads;
  gThreads.generation++;
  WakeAllConditionVariable(&gThreads.start);
  LeaveCriticalSection(&gThreads.lock);
}

// Withdraws the scan and waits for the workers on it; input that arrives meanwhile stops them.
void withdraw(YieldCheck *yield) {
  EnterCriticalSection(&gThreads.lock);
  gThreads.job = nullptr;
  while (gThreads.busy) {
    SleepConditionVariableCS(&gThreads.finish, &gThreads.lock, kWaitSliceMs);
    if (yield && !gThreads.stop.load(std::memory_order_relaxed) && yield->sliceOverWithInput())
      gThreads.stop.store(true, std::memory_order_relaxed);
  }
  LeaveCriticalSection(&gThreads.lock);
}

void mergeDensity(const LineScan *scan, int threads) {
  int cells = scan->densityHeight < kDensitySlots ? scan->densityHeight : kDensitySlots;
  for (int slot = 1; slot < threads; slot++) {
    if (!gScanners[slot].joined) continue;
    const uint8_t *density = gScanners[slot].density;
    for (int cell = 0; cell < cells; cell++) scan->densityBar[cell] |= density[cell];
  }
}

// A piece's first hit is the first in text order only while every piece before it was
// scanned whole: a stopped scan may have left a hit in an earlier piece unseen.
void mergePieces(ScanTotals *totals) {
  *totals = {0, 0, 0, -1};
  bool wholeSoFar = true;
  for (int i = 0; i < gPieces.count; i++) {
    const ScanPiece &piece = gPieces.items[i];
    totals->scanned += piece.scanned;
    totals->hits += piece.hits;
    totals->shown += piece.shown;
    if (totals->firstHit < 0 && wholeSoFar) totals->firstHit = piece.firstHit;
    if (piece.scanned < piece.to - piece.from) wholeSoFar = false;
    logWildcardErrors(piece.errors);
  }
}

}  // namespace

void clearScanPieces() { gPieces.count = 0; }

bool addScanPieces(const TextBlock *block, int32_t header) {
  int size = gScanSpread.pieceLines > 0 ? gScanSpread.pieceLines : 1;
  for (int from = 0; from < block->lineCount; from += size) {
    if (gPieces.count == gPieces.capacity) {
      int32_t capacity = gPieces.capacity ? gPieces.capacity * 2 : 1024;
      ScanPiece *items = (ScanPiece *)realloc(gPieces.items, capacity * sizeof *items);
      if (!items) return false;
      gPieces.items = items;
      gPieces.capacity = capacity;
    }
    ScanPiece &piece = gPieces.items[gPieces.count++];
    memset(&piece, 0, sizeof piece);
    piece.block = block;
    piece.from = from;
    piece.to = block->lineCount - from > size ? from + size : block->lineCount;
    piece.header = header;
    piece.firstHit = -1;
  }
  return true;
}

int scanPieceCount() { return gPieces.count; }

const ScanPiece &scanPiece(int index) { return gPieces.items[index]; }

bool runLineScan(const LineScan *scan, YieldCheck *yield, ScanTotals *totals) {
  int64_t lines = 0;
  for (int i = 0; i < gPieces.count; i++) lines += gPieces.items[i].to - gPieces.items[i].from;
  int threads = threadsFor(lines);
  gThreads.stop.store(false, std::memory_order_relaxed);
  gThreads.nextPiece.store(0, std::memory_order_relaxed);
  if (threads > 1) publish(scan, threads);
  if (!takePieces(scan, &gScanners[0], scan->densityBar, yield)) gThreads.stop.store(true, std::memory_order_relaxed);
  if (threads > 1) {
    withdraw(yield);
    mergeDensity(scan, threads);
  }
  mergePieces(totals);
  return !gThreads.stop.load(std::memory_order_relaxed);
}

void markDensityCell(uint8_t *bar, int height, int line, int total) {
  int cells = height < kDensitySlots ? height : kDensitySlots;
  if (cells <= 0 || total <= 0) return;
  int64_t cell = (int64_t)line * height / total;
  if (cell >= 0 && cell < cells) bar[cell] |= 1;
}

int scanThreadCount() {
  int threads = gScanSpread.threads > 0 ? gScanSpread.threads : coreCount();
  return threads < kMaxScanThreads ? threads : kMaxScanThreads;
}
