/*
 * Collects each extracted entry in a heap buffer held by the state. openMemFile allocates it,
 * writeMemFile appends to it and closeMemFile trims text entries. A finished entry stays held
 * until deliverMemFile passes it to the callback, which openMemFile does itself when the next
 * entry starts. An entry that failed must go through discardMemFile first, or that next open would
 * deliver it.
 */
#include "archive/memory_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/load_limit.h"
#include "archive/zip_engine.h"
#include "archive/zip_log.h"
#include "core/strings.h"

int deliverMemFile(UnzipState *state) {
  // The state drops the pointer whatever the callback answers, and the buffer is not freed here.
  int answer = state->deliverCallback(state->userItem, state->memName, 0x80000000u,
                                      state->memSize, 0, state->memTime, 0, state->memAttr1,
                                      state->memAttr2, state->memBuffer);
  state->memName[0] = 0;
  state->memBuffer = nullptr;
  state->memSize = 0;
  return answer;
}

void discardMemFile(UnzipState *state) {
  free(state->memBuffer);
  state->memBuffer = nullptr;
  state->memSize = 0;
  state->memWritePos = nullptr;
  state->memName[0] = 0;
}

static const uint32_t kEntrySlack = 10;

int openMemFile(UnzipState *state) {
  // An empty entry has memSize 0 but still owns a buffer, so it is delivered too.
  if (state->memSize || state->memBuffer) {
    if (!state->deliverCallback) {
      fprintf(stderr, "cannot flush multiple memfiles, flushfn not set\n");
      return 0;
    }
    if (deliverMemFile(state))
      return 0;
  }
  bool text = state->currentInfo->textMode;
  state->directWindow = !text;
  uint32_t size = state->localHeader.uncompressedSize;
  // Text gets room for twice its size. Doubling 0x80000000 would wrap to 0, so sizes that large
  // become at least 0xFFFFFFFE, which the slack test below refuses.
  if (text)
    size = size > 0x7FFFFFFFu ? (size > 0xFFFFFFFEu ? size : 0xFFFFFFFEu) : size * 2;
  if ((int64_t)size > gMaxLoadSize || size > 0xFFFFFFFFu - kEntrySlack) {
    failEntry(state, "object too large");
    if (!walksPastDamage(state))
      zipLog(9, "object too large, cannot read: %s", state->filename);
    return 0;
  }
  // The receivers keep ten zero bytes behind an entry's content: room for them now spares
  // moving every entry later.
  // Zeroed, so that no byte of an earlier allocation can ever be read as this entry's.
  state->memBuffer = (uint8_t *)calloc((size_t)size + kEntrySlack, 1);
  if (!state->memBuffer) {
    failEntry(state, "out of memory");
    return 0;
  }
  state->memSize = size;
  state->memWritePos = state->memBuffer;
  if (strlen(state->filename) > 290)
    fprintf(stderr, "filename overflow: %s\n", state->filename);
  strcopy(state->memName, state->filename, 291);
  state->memTime = state->centralHeader.dateTime;
  state->memAttr1 = state->centralHeader.internalAttributes;
  state->memAttr2 = state->centralHeader.externalAttributes;
  return 1;
}

int writeMemFile(UnzipState *state, const uint8_t *data, uint32_t length) {
  int cut = 0;
  // The slack does not count as room: with memSize 100 and 90 bytes written, a length of 16 stores
  // 10 and answers 1.
  uint32_t room = (uint32_t)(state->memBuffer + state->memSize - state->memWritePos);
  if (length > room) {
    length = room;
    cut = 1;
  }
  // The pointers are equal when the data already lies in place in the entry buffer.
  if (data != state->memWritePos)
    memcpy(state->memWritePos, data, length);
  state->memWritePos += length;
  return cut;
}

int closeMemFile(UnzipState *state) {
  if (!state->currentInfo->textMode)
    return 0;
  *state->memWritePos = 0;
  state->memSize = (uint32_t)(state->memWritePos - state->memBuffer);
  // The extra byte keeps the NUL just written. A failed realloc leaves the old block allocated, so
  // discardMemFile has to free it.
  uint8_t *shrunk = (uint8_t *)realloc(state->memBuffer, (size_t)state->memSize + 1);
  if (!shrunk) {
    discardMemFile(state);
    return -1;
  }
  state->memBuffer = shrunk;
  state->memWritePos = shrunk + state->memSize;
  return 0;
}
