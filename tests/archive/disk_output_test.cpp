// The engine's disk output: entry names mapped to output paths under a temporary root, 8.3
// names, folder creation, times and attributes of written files, and the checks of NT
// security descriptors. Wine shows neither volume labels nor 8.3-only volumes nor restored
// security descriptors; those paths are tested as far as their decisions go.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/crc32.h"
#include "archive/disk_output.h"
#include "archive/engine_port.h"
#include "archive/engine_time.h"
#include "archive/zip_engine.h"
#include "tests/core/coi_test_support.h"

namespace {

// Filled by collectMessage and cleared by MapNameTest::map, so after a mapping index 0 is the
// first message of that mapping alone.
std::vector<std::string> gMessages;

int collectMessage(UnzipState *, const char *text, uint32_t length, int) {
  gMessages.emplace_back(text, length);
  return 0;
}

// mapToFatName moves `end` forward as it writes, so the result is taken as the range from `out` to
// `end` and no terminator is needed.
std::string fat(const char *component) {
  char out[300];
  char *end = out;
  mapToFatName(component, &end);
  return std::string(out, end - out);
}

// The base is cut to eight characters and the extension to three. With several dots only the last
// survives: "a.b.c" becomes "a_b.c". A name without a dot can gain one from an underscore, as
// "longname_txt" does, while "my_document" is simply cut to eight characters. A lone "." yields
// nothing, but ".." is kept.
TEST(DiskOutput, FatNames) {
  struct Case {
    const char *component, *fat;
  } cases[] = {{"verylongname.text", "verylong.tex"}, {"longname_txt", "longname.txt"}, {"my_document", "my_docum"},
               {".profile", "_profile"},            {"a+b=c.txt", "a_b_c.txt"},       {"a.b.c", "a_b.c"},
               {"ab .txt", "ab_.txt"},              {".", ""},                        {"..", ".."},
               {"short", "short"},                  {"x.html", "x.htm"}};
  for (const Case &c : cases) EXPECT_EQ(c.fat, fat(c.component)) << c.component;
}

// Gives each test a new engine state and an empty output root. Mapping really creates folders on
// disk, so results depend on what already exists there.
class MapNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gMessages.clear();
    // The space in the root's name matters: with spacesToUnderscores on, the expected path still
    // starts with this unchanged root, so only the entry's part may be rewritten.
    root = testTempPath("disk output");
    // Folders left by an earlier test would turn an expected kMapCreatedDir into kMapSkip.
    coitest::removeTree(root);
    CreateDirectoryA(root.c_str(), nullptr);
    state = zipGlobalsNew();
    state->messageFn = collectMessage;
    state->createDirs = 1;
    // The root has to be set before the first mapping, because every mapped path is expected to
    // begin with it.
    ASSERT_EQ(0, checkdir(state, root.c_str(), kCheckdirRoot));
  }
  void TearDown() override {
    zipFreeBuffers(state);
    free(state);
  }
  // mapname works in place: it reads the entry name from state->filename and leaves the output
  // path in the same buffer, which is where the tests look for it.
  int map(const char *entryName) {
    gMessages.clear();
    strcpy(state->filename, entryName);
    return mapname(state, 0);
  }
  // Mapped paths keep forward slashes, so the expected strings are joined with one too; the direct
  // Windows calls in the tests use backslashes.
  std::string under(const std::string &path) { return root + "/" + path; }
  std::string root;
  UnzipState *state;
};

// Only a dropped "../" raises the result to 1; replaced characters and the underscore before
// device names such as CON still give 0. A version suffix is removed only when digits follow the
// semicolon, so "v/name;x" stays whole. The control character's literal is split in two because
// the following "b" would otherwise be read as part of the hex escape.
TEST_F(MapNameTest, NamesBecomePathsUnderTheRoot) {
  struct Case {
    const char *entry, *path;
    int result;
  } cases[] = {{"dir/sub/file.txt", "dir/sub/file.txt", 0},
               {"../x/CON", "x/_CON", 1},
               {"a/../../b.txt", "a/b.txt", 1},
               {"odd/b:c*?<|>\".txt", "odd/b_c______.txt", 0},
               {"ctl/a\x01" "b.txt", "ctl/ab.txt", 0},
               {"nul.txt", "_nul.txt", 0},
               {"v/file.txt;12", "v/file.txt", 0},
               {"v/name;x", "v/name;x", 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(c.result, map(c.entry)) << c.entry;
    EXPECT_EQ(under(c.path), state->filename) << c.entry;
  }
  // Mapping "dir/sub/file.txt" created the folders on its way, although no file was written.
  EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesA((root + "\\dir\\sub").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  // Mapped again because the later cases in the loop have cleared the messages of this one.
  map("../x/CON");
  ASSERT_EQ(1u, gMessages.size());
  EXPECT_EQ("warning:  skipped \"../\" path component(s) in ../x/CON\n", gMessages[0]);
  state->options.keepVersions = 1;
  map("v/file.txt;12");
  EXPECT_EQ(under("v/file.txt;12"), state->filename);
}

// Each option is switched off before the next one is tried, so every expected path shows the
// effect of a single option.
TEST_F(MapNameTest, OptionsThatChangeTheMapping) {
  state->options.junkPaths = 1;
  EXPECT_EQ(0, map("deep/path/f.txt"));
  EXPECT_EQ(under("f.txt"), state->filename);
  // With paths junked, a folder entry has no name left to create.
  EXPECT_EQ(kMapSkip, map("deep/path/"));
  state->options.junkPaths = 0;
  state->options.spacesToUnderscores = 1;
  map("a b/c d.txt");
  EXPECT_EQ(under("a_b/c_d.txt"), state->filename);
  state->options.spacesToUnderscores = 0;
  state->options.freshen = 1;
  EXPECT_EQ(kMapSkip, map("missing/f.txt")) << "freshening creates no folders";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((root + "\\missing").c_str()));
}

TEST_F(MapNameTest, DirectoryEntries) {
  EXPECT_EQ(kMapCreatedDir, map("newdir/"));
  ASSERT_EQ(1u, gMessages.size());
  EXPECT_EQ(0u, gMessages[0].find("   creating: " + under("newdir/")));
  // The folder now exists, so the same entry reports kMapSkip instead of a second creation.
  EXPECT_EQ(kMapSkip, map("newdir/"));
  state->options.quiet = 1;
  // Nothing but the mapping runs between this assignment and the attribute check, so mapname
  // itself must apply the hidden bit to a folder it creates.
  state->currentInfo->fileAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY;
  EXPECT_EQ(kMapCreatedDir, map("hidden/"));
  EXPECT_TRUE(gMessages.empty());
  EXPECT_TRUE(GetFileAttributesA((root + "\\hidden").c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST_F(MapNameTest, RefusedNamesAndPaths) {
  EXPECT_EQ(kMapErrorSkip, map("x/."));
  EXPECT_EQ("mapname:  conversion of x/. failed\n", gMessages[0]);
  EXPECT_EQ(kMapErrorSkip, map("x/..")) << "a last \"..\" names no file";
  // A plain file in the place where the next entry needs a folder.
  HANDLE blocker = CreateFileA((root + "\\blocker").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(blocker);
  EXPECT_EQ(kMapErrorSkip, map("blocker/x.txt"));
  EXPECT_NE(std::string::npos, gMessages[0].find("blocker exists but is not directory"));
  state->currentInfo->volumeLabel = 1;
  EXPECT_EQ(kMapVolumeLabel, map("LABEL")) << "volume labels stay off";
  // The flag lives in the state and would otherwise affect later calls.
  state->currentInfo->volumeLabel = 0;
  EXPECT_EQ(kMapInvalid, checkdir(state, "x", 6));
}

// A long last component is cut and reported as a warning, but folders that do not fit are an
// error, since cutting them would put the file in another place.
TEST_F(MapNameTest, LongPathsAreCutWithAWarning) {
  std::string folder(100, 'f'), name(150, 'n');
  int result = map((folder + "/" + name).c_str());
  EXPECT_EQ(kMapTruncated, result);
  // 259 characters plus the terminator fill a Windows MAX_PATH buffer of 260. Folder, slash and
  // name alone take 251, so the root pushes the path over the limit.
  EXPECT_EQ(259u, strlen(state->filename));
  ASSERT_EQ(1u, gMessages.size());
  EXPECT_EQ(0u, gMessages[0].find("checkdir warning:  path too long; truncating\n"));
  std::string deep;
  // Twenty-four folders of nine letters and a slash make 240 characters before the root is added.
  for (int i = 0; i < 24; i++) deep += std::string(9, static_cast<char>('a' + i % 26)) + "/";
  EXPECT_EQ(kMapTooLong, map((deep + "x.txt").c_str()));
  EXPECT_EQ(0u, gMessages[0].find("checkdir error:  path too long: "));
}

// The DOS time 2020-01-02 03:04:06.
const uint32_t kDosTime = (40u << 25 | 1u << 21 | 2u << 16) | (3u << 11 | 4u << 5 | 3u);

// Joins the two halves into one count of 100-nanosecond ticks, or gives -1 when the file cannot be
// queried.
int64_t writeTimeOf(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return static_cast<int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime;
}

TEST_F(MapNameTest, WrittenFilesGetTimesAndAttributes) {
  ASSERT_EQ(0, map("out/file.txt"));
  std::string path = state->filename;
  state->outFile = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, state->outFile);
  // No data is written to the file, so the 1000 bytes found after closing can come only from this
  // call.
  EXPECT_EQ(0, setFileSize(state->outFile, 1000));
  // Time and attributes must be in the state before zipCloseOutput, which applies them as it
  // closes the file.
  state->localHeader.dateTime = kDosTime;
  state->currentInfo->fileAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
  zipCloseOutput(state);
  EXPECT_EQ(nullptr, state->outFile);
  FILETIME expected;
  // The expected value goes through the engine's own conversion, so the check does not depend on
  // the machine's time zone.
  unixTimeToFileTime(dosToUnixTime(kDosTime), &expected);
  EXPECT_EQ(static_cast<int64_t>(expected.dwHighDateTime) << 32 | expected.dwLowDateTime, writeTimeOf(path));
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY);
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
  EXPECT_EQ(1000u, data.nFileSizeLow) << "the output was sized at once";
  // Windows refuses to delete a read-only file, so the attribute is cleared before the tree is
  // removed by a later run.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);

  // An extended time stamp wins over the DOS time.
  uint8_t extra[9] = {0x55, 0x54, 5, 0, 1, 0x00, 0xE1, 0xF5, 0x05};  // 100,000,000 seconds
  // The field holds a two-byte tag, the length 5, a flags byte of 1 for modification time only,
  // and the little-endian seconds: 0x05F5E100 is 100,000,000.
  state->extraField = static_cast<uint8_t *>(malloc(sizeof extra));
  memcpy(state->extraField, extra, sizeof extra);
  state->extraLength = sizeof extra;
  FILETIME modTime, accessTime, createTime;
  EXPECT_EQ(1, getEntryFileTimes(state, &modTime, &accessTime, &createTime));
  unixTimeToFileTime(100000000, &expected);
  EXPECT_EQ(0, CompareFileTime(&expected, &modTime));

  // The extra field is still set, so this folder is expected to get the same time as `expected`.
  ASSERT_EQ(kMapCreatedDir, map("stamped/"));
  DeferredDir *dir = nullptr;
  // Folder times are recorded first and applied in a second step, because creating files inside a
  // folder changes its write time.
  ASSERT_EQ(0, deferDirAttributes(state, &dir));
  ASSERT_NE(nullptr, dir);
  EXPECT_EQ(0, setDirAttributes(state, dir));
  EXPECT_EQ(static_cast<int64_t>(expected.dwHighDateTime) << 32 | expected.dwLowDateTime, writeTimeOf(dir->name));
  free(dir);
}

// A self-relative descriptor with an owner, a group and an empty DACL.
std::vector<uint8_t> makeDescriptor() {
  // The absolute form only points at the local SID and ACL buffers, so it cannot leave this
  // function. The self-relative copy holds everything in one block.
  SECURITY_DESCRIPTOR absolute;
  InitializeSecurityDescriptor(&absolute, SECURITY_DESCRIPTOR_REVISION);
  uint8_t sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  CreateWellKnownSid(WinWorldSid, nullptr, sid, &sidSize);
  uint8_t aclBytes[64];
  PACL acl = reinterpret_cast<PACL>(aclBytes);
  InitializeAcl(acl, sizeof aclBytes, ACL_REVISION);
  SetSecurityDescriptorOwner(&absolute, sid, FALSE);
  SetSecurityDescriptorGroup(&absolute, sid, FALSE);
  SetSecurityDescriptorDacl(&absolute, TRUE, acl, FALSE);
  DWORD size = 0;
  // The first call has no buffer and only reports the size needed; the second one fills the
  // vector.
  MakeSelfRelativeSD(&absolute, nullptr, &size);
  std::vector<uint8_t> relative(size);
  MakeSelfRelativeSD(&absolute, relative.data(), &size);
  return relative;
}

TEST(NtSecurity, DescriptorsAreCheckedWithinTheirSize) {
  std::vector<uint8_t> descriptor = makeDescriptor();
  // A self-relative descriptor starts with a 20-byte header, and the bytes changed below lie
  // inside it.
  ASSERT_GE(descriptor.size(), 20u);
  uint32_t size = static_cast<uint32_t>(descriptor.size());
  EXPECT_TRUE(validateSecurity(descriptor.data(), size));
  EXPECT_EQ(0, testNtSecurity(nullptr, descriptor.data(), size));
  EXPECT_FALSE(validateSecurity(descriptor.data(), size - 1)) << "a part ends past the data";
  // Twelve bytes do not even hold the header.
  EXPECT_FALSE(validateSecurity(descriptor.data(), 12));
  std::vector<uint8_t> wild = descriptor;
  wild[4] = 0xF0;  // the owner's offset far outside
  wild[5] = 0xFF;
  EXPECT_FALSE(validateSecurity(wild.data(), size));
  // The two checks answer in opposite senses: testNtSecurity gives 0 for a descriptor it accepts
  // and 1 for one it refuses.
  EXPECT_EQ(1, testNtSecurity(nullptr, wild.data(), size));
  std::vector<uint8_t> absolute = descriptor;
  // Byte 3 is the high half of the control word, and its top bit is the self-relative flag.
  absolute[3] &= 0x7F;  // not self-relative: its fields would be pointers
  EXPECT_FALSE(validateSecurity(absolute.data(), size));
}

TEST(NtSecurity, SecurityBlocksOfTheExtraField) {
  UnzipState *state = zipGlobalsNew();
  state->messageFn = collectMessage;
  std::vector<uint8_t> descriptor = makeDescriptor();
  uint32_t size = static_cast<uint32_t>(descriptor.size());
  // "SD" block: unpacked size, version 0, method 0 (stored), CRC, data.
  std::vector<uint8_t> block = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0, 0, 0, 0};
  // The CRC covers the unpacked descriptor, not the block around it.
  uint32_t crc = crc32Update(0, descriptor.data(), descriptor.size());
  for (int i = 0; i < 4; i++) block.push_back(static_cast<uint8_t>(crc >> (8 * i)));
  block.insert(block.end(), descriptor.begin(), descriptor.end());
  // The high length byte is fixed at 0, so the block must stay below 256 bytes.
  std::vector<uint8_t> extra = {0x53, 0x44, static_cast<uint8_t>(block.size()), 0};
  extra.insert(extra.end(), block.begin(), block.end());
  const uint8_t *found = nullptr;
  uint32_t foundSize = 0;
  EXPECT_FALSE(findSecurityExtraField(state, extra.data(), static_cast<uint32_t>(extra.size()), &found, &foundSize))
      << "restoring security data stays off";
  state->options.restoreSecurity = 1;
  ASSERT_TRUE(findSecurityExtraField(state, extra.data(), static_cast<uint32_t>(extra.size()), &found, &foundSize));
  // The result points into `extra`, just past the four bytes of tag and length, so `extra` must
  // outlive it.
  EXPECT_EQ(extra.data() + 4, found);
  EXPECT_EQ(block.size(), foundSize);
  // Seven bytes of fields and four of CRC make 11, so this length ends exactly where the
  // descriptor would begin.
  EXPECT_EQ(79, setSecurity(state, "x", 0, found, 11)) << "the compressed data is missing";
  std::string path = testTempPath("secured.txt");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(file);
  EXPECT_EQ(0, setSecurity(state, path.c_str(), 0, found, foundSize));
  VolumeCaps caps = {};
  ASSERT_TRUE(getVolumeCaps(nullptr, path.c_str(), &caps));
  EXPECT_EQ(std::string(1, path[0]) + ":\\", caps.root);
  DeleteFileA(path.c_str());
  zipFreeBuffers(state);
  free(state);
}

}  // namespace
