#pragma once
// NT security descriptors of extracted files and folders: the "SD" extra-field block, the
// checks of a descriptor, the volume's abilities and the privileges to set them.
#include <windows.h>

#include <cstdint>

struct UnzipState;

// The security properties of a volume, cached for the process.
struct VolumeCaps {
  int32_t valid;
  int32_t usePrivileges;
  char root[MAX_PATH + 1];
  DWORD fileSystemFlags;
  int32_t remote;
  int32_t probeFlags;  // 2 owner, group and DACL writable remotely; 4 SACL writable remotely
  DWORD attributes;
};

bool findSecurityExtraField(UnzipState *state, const uint8_t *extraField, uint32_t length, const uint8_t **block,
                            uint32_t *size);
// 0, 7 out of memory, 79 the compressed data is missing.
int setSecurity(UnzipState *state, const char *path, uint32_t attributes, const uint8_t *block, uint32_t size);
// Checks an unpacked NT security descriptor; 0 when it is sound.
int testNtSecurity(UnzipState *state, const uint8_t *data, uint32_t size);
// A self-relative descriptor whose parts all lie within its size and are valid.
bool validateSecurity(const uint8_t *descriptor, uint32_t size);
bool getVolumeCaps(const char *rootPath, const char *path, VolumeCaps *caps);
bool initNtSecurity();
void initLocalFileCaps(const char *path, VolumeCaps *caps);
bool securitySet(const char *path, const VolumeCaps *caps, const uint8_t *descriptor, uint32_t size);
void enableSecurityPrivileges();
