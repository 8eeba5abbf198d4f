#pragma once
// The host's per-entry callbacks of the archive readers. Flags bit 31 is always set; bit 0
// says the two time words hold a 64-bit time in seconds rather than a DOS date and time.
#include <cstdint>

typedef int (*ArchiveEntryCallback)(void *userItem, const char *name, uint32_t flags,
                                    uint32_t sizeLow, uint32_t sizeHigh, uint32_t timeLow,
                                    uint32_t timeHigh, uint32_t attr1, uint32_t attr2);
// The buffer passes to the receiver, whatever it answers.
typedef int (*ArchiveDeliverCallback)(void *userItem, const char *name, uint32_t flags,
                                      uint32_t sizeLow, uint32_t sizeHigh, uint32_t timeLow,
                                      uint32_t timeHigh, uint32_t attr1, uint32_t attr2,
                                      uint8_t *buffer);
