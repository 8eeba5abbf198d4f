// A descriptor comes from the archive: every offset in it is checked against its size before
// the system reads it.
#include "archive/nt_security.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "archive/engine_port.h"
#include "archive/extra_field.h"
#include "archive/zip_engine.h"
#include "core/byte_order.h"
#include "core/coi.h"
#include "core/masks.h"
#include "core/strings.h"

namespace {

const uint16_t kSecurityBlockId = 0x4453;  // "SD"
const uint32_t kMissingData = 79;
const int kDescriptorHeader = 20;
const uint16_t kSelfRelative = 0x8000;
const uint16_t kDaclPresent = 0x0004;
const uint16_t kSaclPresent = 0x0010;

// The section exists only once initialised is 1, so initNtSecurity must have answered true before
// anything enters it.
struct SecurityState {
  volatile LONG initialised;
  int32_t restorePrivilege;
  int32_t securityPrivilege;
  CRITICAL_SECTION section;
};

SecurityState gSecurity;
HANDLE volatile gSecurityMutex = nullptr;
VolumeCaps gVolumeCache;

// Offset 0 means an absent part and passes. The 8 fixed bytes must fit before the count at byte 1
// is read; a SID with 5 sub-authorities needs 8 + 20 = 28 bytes.
bool sidInBounds(const uint8_t *descriptor, uint32_t size, uint32_t offset) {
  if (!offset) return true;
  if (offset > size || size - offset < 8) return false;
  return size - offset >= 8u + 4u * descriptor[offset + 1];
}

// The list states its own length at byte 2, which must cover its 8-byte header and end inside the
// descriptor: with size 100 and offset 60, lengths from 8 to 40 pass.
bool aclInBounds(const uint8_t *descriptor, uint32_t size, uint32_t offset, bool present) {
  if (!present || !offset) return true;
  if (offset > size || size - offset < 8) return false;
  uint16_t aclSize = readLe16(descriptor + offset + 2);
  return aclSize >= 8 && aclSize <= size - offset;
}

// A self-relative descriptor whose owner, group and lists all lie within its size.
bool descriptorInBounds(const uint8_t *descriptor, uint32_t size) {
  if (!descriptor || size < kDescriptorHeader) return false;
  uint16_t control = readLe16(descriptor + 2);
  if (!(control & kSelfRelative)) return false;
  return sidInBounds(descriptor, size, readLe32(descriptor + 4)) && sidInBounds(descriptor, size, readLe32(descriptor + 8)) &&
         aclInBounds(descriptor, size, readLe32(descriptor + 12), control & kSaclPresent) &&
         aclInBounds(descriptor, size, readLe32(descriptor + 16), control & kDaclPresent);
}

bool enablePrivilege(HANDLE token, const char *name) {
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (!LookupPrivilegeValueA(nullptr, name, &privileges.Privileges[0].Luid)) return false;
  // AdjustTokenPrivileges also succeeds when the token lacks the privilege; only the last error
  // tells whether it was really enabled.
  return AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
}

// The volume root of a path: a UNC share, a drive's root, or empty for the current volume.
bool volumeRoot(const char *path, char *root) {
  root[0] = 0;
  if (!path || !path[0]) return true;
  if (strlen(path) > MAX_PATH) return false;
  char copy[MAX_PATH + 1];
  strcopy(copy, path, sizeof copy);
  toBackslashes(copy);
  // "//srv/share/dir/a" becomes "\\srv\share\", cut just after the backslash that ends the share
  // name. If that backslash is missing, one is appended, because the Windows volume calls want a
  // root that ends in one.
  if (copy[0] == '\\' && copy[1] == '\\') {
    char *server = strchr(copy + 2, '\\');
    char *share = server ? strchr(server + 1, '\\') : nullptr;
    if (share) share[1] = 0;
    strcopy(root, copy, MAX_PATH + 1);
    if (!share) strcat(root, "\\");
  } else if (isalpha(static_cast<unsigned char>(copy[0])) && copy[1] == ':') {
    root[0] = copy[0];
    strcpy(root + 1, ":\\");
  }
  return true;
}

}  // namespace

// Walks records made of a 2-byte id, a 2-byte data size and the data. The last match wins, and
// without one block and size stay untouched. block points into extraField and lives only as long
// as that buffer.
bool findSecurityExtraField(UnzipState *state, const uint8_t *extraField, uint32_t length, const uint8_t **block,
                            uint32_t *size) {
  if (state->options.restoreSecurity <= 0 || !extraField || !isWinNt()) return false;
  bool found = false;
  while (length >= 4) {
    uint16_t id = readLe16(extraField);
    uint32_t dataSize = readLe16(extraField + 2);
    // Stopping here also keeps length from wrapping below: with length 20, the largest dataSize
    // accepted is 16, which leaves 0.
    if (dataSize > length - 4) break;
    const uint8_t *data = extraField + 4;
    if (id == kSecurityBlockId && dataSize > 4 && data[4] == 0) {
      *block = data;
      *size = dataSize;
      found = true;
    }
    extraField += dataSize + 4;
    length -= dataSize + 4;
  }
  return found;
}

// The block holds the unpacked size in 4 bytes, the byte that findSecurityExtraField requires to
// be 0, then the packed descriptor. The result tells how unpacking went; whether securitySet
// succeeded only decides about the message.
int setSecurity(UnzipState *state, const char *path, uint32_t attributes, const uint8_t *block, uint32_t size) {
  uint32_t unpackedSize = size >= 4 ? readLe32(block) : 0;
  if (unpackedSize && size <= 11) return kMissingData;
  VolumeCaps caps = {};
  caps.usePrivileges = state->options.restoreSecurity > 1;
  // A volume known to keep no access lists counts as success. If its capabilities cannot be found
  // out, the attempt goes on.
  if (getVolumeCaps(state->rootPath, path, &caps) && !(caps.fileSystemFlags & FILE_PERSISTENT_ACLS)) return 0;
  uint8_t *descriptor = static_cast<uint8_t *>(malloc(unpackedSize ? unpackedSize : 1));
  if (!descriptor) return 7;
  int result = size > 5 ? zipUnpackBlock(state, descriptor, unpackedSize, block + 5, size - 5) : 2;
  caps.attributes = attributes;
  if (!result && securitySet(path, &caps, descriptor, unpackedSize) && !state->options.testOnly &&
      !state->options.quiet)
    zipMessage(state, 0, " (%ld bytes security)", static_cast<long>(unpackedSize));
  free(descriptor);
  return result;
}

int testNtSecurity(UnzipState *, const uint8_t *data, uint32_t size) { return validateSecurity(data, size) ? 0 : 1; }

bool validateSecurity(const uint8_t *descriptor, uint32_t size) {
  if (!isWinNt()) return true;
  // Must come first: the system calls below get only a pointer, not the size, and would follow
  // whatever offsets the descriptor holds.
  if (!descriptorInBounds(descriptor, size)) return false;
  PSECURITY_DESCRIPTOR sd = const_cast<uint8_t *>(descriptor);
  if (!IsValidSecurityDescriptor(sd)) return false;
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  if (GetSecurityDescriptorDacl(sd, &present, &acl, &defaulted) && present && acl && !IsValidAcl(acl)) return false;
  if (GetSecurityDescriptorSacl(sd, &present, &acl, &defaulted) && present && acl && !IsValidAcl(acl)) return false;
  PSID sid = nullptr;
  if (GetSecurityDescriptorOwner(sd, &sid, &defaulted) && sid && !IsValidSid(sid)) return false;
  if (GetSecurityDescriptorGroup(sd, &sid, &defaulted) && sid && !IsValidSid(sid)) return false;
  return true;
}

bool getVolumeCaps(const char *rootPath, const char *path, VolumeCaps *caps) {
  if (!initNtSecurity()) return false;
  char root[MAX_PATH + 1];
  if (!volumeRoot(rootPath && rootPath[0] ? rootPath : path, root)) return false;
  // Both assignments to *caps below overwrite these two inputs of the caller, so they are saved
  // here and put back at the end.
  int32_t usePrivileges = caps->usePrivileges;
  DWORD attributes = caps->attributes;
  EnterCriticalSection(&gSecurity.section);
  // A zeroed cache has an empty root, just like the current volume; valid tells them apart.
  bool cached = gVolumeCache.valid && !stricmpText(gVolumeCache.root, root);
  if (cached) *caps = gVolumeCache;
  LeaveCriticalSection(&gSecurity.section);
  if (!cached) {
    // Probing runs outside the section, so slow volume calls do not block other threads. Two
    // threads may probe at once; the later one fills the cache.
    VolumeCaps probed = {};
    strcopy(probed.root, root, sizeof probed.root);
    BOOL known = GetVolumeInformationA(root[0] ? root : nullptr, nullptr, 0, nullptr, nullptr,
                                       &probed.fileSystemFlags, nullptr, 0);
    probed.remote = root[0] && GetDriveTypeA(root) == DRIVE_REMOTE;
    if (known && (probed.fileSystemFlags & FILE_PERSISTENT_ACLS) && usePrivileges && probed.remote)
      initLocalFileCaps(path, &probed);
    // A failed query is stored as not valid, so the next call probes again.
    probed.valid = known ? 1 : 0;
    EnterCriticalSection(&gSecurity.section);
    gVolumeCache = probed;
    LeaveCriticalSection(&gSecurity.section);
    if (!known) return false;
    *caps = probed;
  }
  caps->usePrivileges = usePrivileges;
  caps->attributes = attributes;
  return true;
}

// The first caller publishes a mutex it already owns and does the setup while holding it. A caller
// that loses the exchange closes its own mutex, waits for the winner to release, then reads the
// flag. So the setup runs once, and nobody enters the section before it exists.
bool initNtSecurity() {
  if (gSecurity.initialised) return true;
  HANDLE mine = CreateMutexA(nullptr, TRUE, nullptr);
  if (!mine) return false;
  HANDLE other = InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile *>(&gSecurityMutex), mine, nullptr);
  if (other) {
    CloseHandle(mine);
    WaitForSingleObject(other, INFINITE);
    ReleaseMutex(other);
    return gSecurity.initialised != 0;
  }
  InitializeCriticalSection(&gSecurity.section);
  memset(&gVolumeCache, 0, sizeof gVolumeCache);
  enableSecurityPrivileges();
  // Set last, since the test at the top trusts this flag without taking the mutex.
  InterlockedExchange(&gSecurity.initialised, 1);
  ReleaseMutex(mine);
  return true;
}

// Finds out what a remote volume permits by trying it on path. Bit 2 means that owner, group and
// both lists could be read and written back; bit 4 means that only the open with
// ACCESS_SYSTEM_SECURITY worked. securitySet uses these bits in place of the local privileges.
void initLocalFileCaps(const char *path, VolumeCaps *caps) {
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  HANDLE file = CreateFileA(path, ACCESS_SYSTEM_SECURITY | WRITE_OWNER | WRITE_DAC | READ_CONTROL, share, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    file = CreateFileA(path, ACCESS_SYSTEM_SECURITY, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      caps->probeFlags |= 4;
      CloseHandle(file);
    }
    return;
  }
  SECURITY_INFORMATION parts =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | SACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  // Called without a buffer just to learn the size, which it leaves in needed.
  GetKernelObjectSecurity(file, parts, nullptr, 0, &needed);
  void *descriptor = needed ? malloc(needed) : nullptr;
  if (descriptor && GetKernelObjectSecurity(file, parts, descriptor, needed, &needed) &&
      SetKernelObjectSecurity(file, parts, descriptor))
    caps->probeFlags |= 2;
  free(descriptor);
  CloseHandle(file);
}

// Without usePrivileges only the DACL is written. restore adds owner and group, though only along
// with a DACL, and either right admits the SACL.
bool securitySet(const char *path, const VolumeCaps *caps, const uint8_t *descriptor, uint32_t size) {
  if (!validateSecurity(descriptor, size)) return false;
  bool restore = false, security = false;
  if (caps->usePrivileges) {
    // Privileges enabled in the local token do not show what a remote server grants, so there the
    // probe bits decide.
    restore = caps->remote ? (caps->probeFlags & 2) != 0 : gSecurity.restorePrivilege != 0;
    security = caps->remote ? (caps->probeFlags & 4) != 0 : gSecurity.securityPrivilege != 0;
  }
  PSECURITY_DESCRIPTOR sd = const_cast<uint8_t *>(descriptor);
  BOOL present = FALSE, defaulted = FALSE;
  PACL acl = nullptr;
  DWORD access = 0;
  SECURITY_INFORMATION parts = 0;
  if (GetSecurityDescriptorDacl(sd, &present, &acl, &defaulted) && present) {
    access |= WRITE_DAC;
    parts |= DACL_SECURITY_INFORMATION;
    if (restore) {
      access |= WRITE_OWNER;
      parts |= OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION;
    }
  }
  if (GetSecurityDescriptorSacl(sd, &present, &acl, &defaulted) && present && (restore || security)) {
    access |= ACCESS_SYSTEM_SECURITY;
    parts |= SACL_SECURITY_INFORMATION;
  }
  if (!parts) return false;
  // CreateFileA opens a directory only with this flag, and the restore privilege takes effect only
  // through it.
  DWORD flags = (caps->attributes & FILE_ATTRIBUTE_DIRECTORY) || restore ? FILE_FLAG_BACKUP_SEMANTICS : 0;
  HANDLE file = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool done = SetKernelObjectSecurity(file, parts, sd) != 0;
  CloseHandle(file);
  return done;
}

void enableSecurityPrivileges() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  gSecurity.restorePrivilege = enablePrivilege(token, SE_RESTORE_NAME);
  // Only a fallback, because securitySet accepts restore alone for the SACL as well.
  if (!gSecurity.restorePrivilege) gSecurity.securityPrivilege = enablePrivilege(token, SE_SECURITY_NAME);
  CloseHandle(token);
}
