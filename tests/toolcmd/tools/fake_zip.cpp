// A stand-in for the external zip and unzip programs that the backup and the tool probes run,
// with just what they use: "-v" prints a version line (FAKE_ZIP_VERSION, FAKE_UNZIP_VERSION),
// and "zip -u -D [-S] archive folder\*" stores the files of the folder in a new archive,
// answering 12 when the archive is newer than all of them. FAKE_ZIP_SKIP names a file that
// is left out, as zip leaves out a file it cannot read.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t crc32(const std::string &data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    // One bit at a time: 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so
    // the polynomial is applied without a branch. Empty data gives 0.
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// Zip fields have the low byte first, whatever the machine: 0x1234 is written as 34 12.
void put16(std::string &out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string &out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

struct Entry {
  std::string name;
  std::string data;
};

bool readWhole(const std::string &path, std::string *data) {
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) data->append(buffer, got);
  fclose(file);
  return true;
}

int64_t writeTime(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA info;
  // A missing file gets -1, below any real time, so every file counts as newer than an archive
  // that does not exist yet.
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &info)) return -1;
  return (static_cast<int64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
}

int writeArchive(const std::string &archive, const std::vector<Entry> &entries) {
  std::string out, central;
  for (const Entry &e : entries) {
    // The offset is taken before the header is added, as the central directory must point to its
    // start. A local header has 30 bytes, so after a first entry with a 1-byte name and 3 bytes of
    // data the second one starts at 34.
    uint32_t offset = static_cast<uint32_t>(out.size()), crc = crc32(e.data), size = static_cast<uint32_t>(e.data.size());
    out += "PK\x03\x04";
    put16(out, 10), put16(out, 0), put16(out, 0), put32(out, 0x52210000), put32(out, crc);
    // The size appears twice, as packed and as full size, because the data is stored unpacked.
    put32(out, size), put32(out, size), put16(out, static_cast<uint32_t>(e.name.size())), put16(out, 0);
    out += e.name + e.data;
    central += "PK\x01\x02";
    put16(central, 20), put16(central, 10), put16(central, 0), put16(central, 0), put32(central, 0x52210000);
    put32(central, crc), put32(central, size), put32(central, size);
    put16(central, static_cast<uint32_t>(e.name.size())), put16(central, 0), put16(central, 0), put16(central, 0);
    put16(central, 0), put32(central, 0), put32(central, offset);
    central += e.name;
  }
  // Taken before the directory is appended, since the end record needs the place where it starts.
  uint32_t centralOffset = static_cast<uint32_t>(out.size());
  out += central + "PK\x05\x06";
  put16(out, 0), put16(out, 0), put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size())), put32(out, static_cast<uint32_t>(central.size()));
  put32(out, centralOffset), put16(out, 0);
  FILE *file = fopen(archive.c_str(), "wb");
  if (!file) return 15;
  fwrite(out.data(), 1, out.size(), file);
  fclose(file);
  return 0;
}

int zip(int argc, char **argv) {
  int at = 1;
  while (at < argc && argv[at][0] == '-') at++;
  if (argc - at != 2) return 16;
  std::string archive = argv[at], pattern = argv[at + 1];
  std::string folder = pattern.substr(0, pattern.find_last_of("\\/"));
  const char *skip = getenv("FAKE_ZIP_SKIP");
  // Read before the archive is written, which would change it.
  int64_t archiveTime = writeTime(archive);
  bool newer = archiveTime < 0;
  std::vector<Entry> entries;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 12;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (skip && !strcmp(skip, found.cFileName)) continue;
    std::string path = folder + "\\" + found.cFileName;
    Entry e;
    if (!readWhole(path, &e.data)) continue;
    // An equal time is not newer. One newer file is enough to write the archive again with all
    // files, not just the changed ones.
    if (writeTime(path) > archiveTime) newer = true;
    // Archive names are relative with forward slashes: Z:\work\a.txt becomes work/a.txt.
    e.name = path[1] == ':' ? path.substr(2) : path;
    while (!e.name.empty() && (e.name[0] == '\\' || e.name[0] == '/')) e.name.erase(0, 1);
    for (char &c : e.name)
      if (c == '\\') c = '/';
    entries.push_back(e);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  // An up-to-date archive is left untouched.
  if (!newer) return 12;
  return writeArchive(archive, entries);
}

}  // namespace

int main(int argc, char **argv) {
  std::string self = argv[0];
  // One program plays both parts, and the name it was started with decides which. As unzip it only
  // knows -v and answers 10 to anything else.
  bool unzip = self.find("unzip") != std::string::npos;
  if (argc == 2 && !strcmp(argv[1], "-v")) {
    const char *version = getenv(unzip ? "FAKE_UNZIP_VERSION" : "FAKE_ZIP_VERSION");
    printf(unzip ? "UnZip %s of 20 April 2009, by the stand-in.\n" : "Copyright stand-in\nThis is Zip %s (July 5th 2008)\n",
           version ? version : "3.0");
    return 0;
  }
  return unzip ? 10 : zip(argc, argv);
}
