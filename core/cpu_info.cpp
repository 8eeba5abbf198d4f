/*
 * Reads the processor's identity with the CPUID instruction into a record that is zeroed first, so
 * the texts stay terminated and unsupported parts stay empty.
 */
#include "core/cpu_info.h"

#include <cpuid.h>

#include <cstring>

static void storeRegisters(char *out, unsigned a, unsigned b, unsigned c, unsigned d) {
  memcpy(out, &a, 4);
  memcpy(out + 4, &b, 4);
  memcpy(out + 8, &c, 4);
  memcpy(out + 12, &d, 4);
}

int readCpuInfo(CpuInfo *record, int size) {
  if (size != static_cast<int>(sizeof(CpuInfo))) return 9;
  memset(record, 0, sizeof *record);
  unsigned a, b, c, d;
  __cpuid(0, a, b, c, d);
  unsigned highest = a;
  // The vendor text is spread over EBX, EDX and ECX, in that order.
  memcpy(record->vendor, &b, 4);
  memcpy(record->vendor + 4, &d, 4);
  memcpy(record->vendor + 8, &c, 4);
  if (highest >= 1) {
    __cpuid(1, a, b, c, d);
    // A value of 0x306A9 gives stepping 9, model 10 and family 6; the extended fields are not
    // added.
    record->stepping = a & 0xF;
    record->model = (a >> 4) & 0xF;
    record->family = (a >> 8) & 0xF;
  }
  __cpuid(0x80000000, a, b, c, d);
  if (a >= 0x80000004) {
    for (unsigned leaf = 0; leaf < 3; leaf++) {
      __cpuid(0x80000002 + leaf, a, b, c, d);
      storeRegisters(record->brand + 16 * leaf, a, b, c, d);
    }
  }
  return 0;
}
