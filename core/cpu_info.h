#pragma once
// The processor's vendor, family, model, stepping and brand text.
#include <cstdint>

struct CpuInfo {
  char vendor[13];
  uint8_t stepping;
  uint8_t model;
  uint8_t family;
  char brand[49];  // 48 characters and a terminator
  char reserved[17];
};
static_assert(sizeof(CpuInfo) == 82, "callers pass 82 as the record size");

// 9 when size is not 82 (the record is left alone), else 0 after filling the record.
int readCpuInfo(CpuInfo *record, int size);
