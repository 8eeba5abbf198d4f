// The disk cache: file names of URLs (escaping, hosts, queries), the cache folder setting,
// saving with a redirect and loading back, and the local names of URLs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "core/coi.h"
#include "core/content_cache.h"
#include "core/disk_cache.h"
#include "core/file_helpers.h"
#include "core/host_callbacks.h"
#include "core/tree_walker.h"
#include "tests/core/coi_test_support.h"

namespace {

// The cache, its folder and its switch are global. SetUp() gives each test a known folder with the
// cache switched on, and TearDown() empties the cache and puts the folder back, so items and paths
// of one test don't reach the next.
class DiskCacheTest : public coitest::CoiTest {
 protected:
  void SetUp() override {
    coitest::CoiTest::SetUp();
    ASSERT_EQ(0, setDiskCachePath("C:\\cache"));
    setDiskCacheEnabled(1);
  }
  void TearDown() override {
    gContentCache.clear();
    setDiskCachePath("C:\\cache");
    coitest::CoiTest::TearDown();
  }

  // Turns a refusal into a text that can be compared, and copies the name into a string before the
  // buffer goes out of scope.
  static std::string diskName(const char *url) {
    char buffer[512];
    const char *name = gContentCache.diskFileName(url, buffer, sizeof buffer, nullptr);
    return name ? name : "<none>";
  }
};

// The host becomes a folder and the rest of the URL a single file name, with its slashes written
// as %2F. Windows ignores case in names, so capitals are escaped: "A.ZIP" becomes "%41.%5A%49%50".
// Where the escaped name no longer ends in a plain extension, "~" and the small-letter extension
// are added, as in "%3Fx%3D1~.zip". A "~" of the URL itself is escaped to %7E, so it can't be
// mistaken for that addition. A host ".." becomes "%2E%2E" and can't lead out of the cache folder.
TEST_F(DiskCacheTest, FileNamesOfUrls) {
  const std::string base = "C:\\cache\\00-pxk-cache\\";
  struct Case {
    const char *url;
    std::string path;  // below the cache folder
  } cases[] = {
      {"http://host/dir/file.zip", "http\\host\\dir%2Ffile.zip"},
      {"http://host/dir/file.zip?x=1", "http\\host\\dir%2Ffile.zip%3Fx%3D1~.zip"},
      {"http://host/dir/file.zip?x=2", "http\\host\\dir%2Ffile.zip%3Fx%3D2~.zip"},
      {"http://host:8080/a.jar", "http\\host%3A8080\\a.jar"},
      {"ftp://Host/Dir/A.ZIP", "ftp\\%48ost\\%44ir%2F%41.%5A%49%50~.zip"},
      {"http://../a.zip", "http\\%2E%2E\\a.zip"},
      {"http://a\\..\\b/a.zip", "http\\a%5C..%5Cb\\a.zip"},
      {"http://h/caf\xE9 x.zip", "http\\h\\caf%E9%20x.zip"},
      {"http://h/x.", "http\\h\\x%2E"},
      {"http://h/a.zip//in/b.txt", "http\\h\\a.zip%2F%2Fin%2Fb.txt"},
      {"http://h/a~.zip", "http\\h\\a%7E.zip"},
  };
  std::set<std::string> seen;
  for (const Case &c : cases) {
    std::string name = diskName(c.url);
    EXPECT_EQ(base + c.path, name) << c.url;
    // Compares the names as the file system does, without case. Two URLs that shared a file would
    // get each other's content.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_TRUE(seen.insert(name).second) << c.url << " shares a file (names ignore case)";
  }
  EXPECT_NE(diskName("http://h/A.zip"), diskName("http://h/a.zip"));
  // In turn: no protocol, no slash after the host, an empty host, and a protocol that isn't
  // cached.
  for (const char *url : {"file.zip", "http://nohostslash", "http:///x.zip", "https://h/a.zip"})
    EXPECT_EQ("<none>", diskName(url)) << url;
  // The name would take only 34 characters, yet a buffer of 99 bytes is refused. Callers have to
  // bring a roomy buffer, not one measured to the name.
  char small[99];
  EXPECT_EQ(nullptr, gContentCache.diskFileName("http://h/a.zip", small, sizeof small, nullptr));
  // The prefix is the length up to and including the protocol folder, 27 characters here, so a
  // caller can tell the fixed part from the part made of the URL.
  int prefix = 0;
  char buffer[512];
  ASSERT_NE(nullptr, gContentCache.diskFileName("http://h/a.zip", buffer, sizeof buffer, &prefix));
  EXPECT_EQ(base + "http\\", std::string(buffer, prefix));
}

// Each percent sign is escaped to three characters, so 200 of them take 600 and can't fit into the
// 512 bytes of diskName(). A name isn't cut short, as two long URLs could then end up with the
// same file.
TEST_F(DiskCacheTest, LongNamesAreRefused) {
  MessageCapture capture;
  std::string url = "http://h/" + std::string(200, '%') + ".zip";
  EXPECT_EQ("<none>", diskName(url.c_str()));
  EXPECT_NE(std::string::npos, capture.only().find("cannot cache to disk, name too long"));
}

// A slash or backslash at the end is dropped. The cache's own folder name is added only if the
// path doesn't end in it yet, so passing diskCacheDir() back in doesn't nest the folders.
TEST_F(DiskCacheTest, CachePathSetting) {
  struct Case {
    const char *path;
    const char *folder;
  } cases[] = {{"D:\\c\\", "D:\\c\\00-pxk-cache"},
               {"D:\\c/", "D:\\c\\00-pxk-cache"},
               {"D:\\c", "D:\\c\\00-pxk-cache"},
               {"D:\\c\\00-pxk-cache", "D:\\c\\00-pxk-cache"}};
  for (const Case &c : cases) {
    EXPECT_EQ(0, setDiskCachePath(c.path));
    EXPECT_STREQ(c.folder, diskCacheDir()) << c.path;
  }
  MessageCapture capture;
  EXPECT_EQ(9, setDiskCachePath(std::string(505, 'x').c_str()));
  EXPECT_NE(std::string::npos, capture.only().find("cache path too long"));
}

// A redirected download is saved under its own name, and the name that was asked for gets
// a redirect file; loading the asked name reads the content through it.
TEST_F(DiskCacheTest, SavesAndLoadsThroughARedirect) {
  std::string folder = coitest::freshFolder("diskcache");
  ASSERT_EQ(0, setDiskCachePath(folder.c_str()));
  Coi *download = new Coi("http://host/real.zip", nullptr);
  // The size is the 16 characters without the closing zero. The block goes over to the item; the
  // test doesn't free it.
  download->setContent(strdup("PK archive bytes"), 16, 0);
  ASSERT_EQ(0, gContentCache.saveToDisk("http://host/asked.zip", download, "t"));
  // saveToDisk() leaves the item with its caller. It's destroyed before the cache is asked, so the
  // content read below has to come from the disk.
  Coi::destroy(download);
  std::string realFile = folder + "\\00-pxk-cache\\http\\host\\real.zip";
  EXPECT_EQ("PK archive bytes", coitest::readFile(realFile));
  EXPECT_EQ("[pxk-cache-redirect]\nhttp://host/real.zip\n",
            coitest::readFile(folder + "\\00-pxk-cache\\http\\host\\asked.zip"));

  Coi *loaded = gContentCache.get("http://host/asked.zip");
  ASSERT_NE(nullptr, loaded);
  // The loaded item is named after the file that holds the content, not after either URL.
  EXPECT_EQ(realFile, loaded->name());
  char *content;
  int64_t size;
  ASSERT_EQ(0, loaded->loadContent(&content, &size));
  EXPECT_EQ("PK archive bytes", std::string(content, size));
  // One reference belongs to the cache and one to this test. After the release the cache still
  // holds the item, so the next get() gives the same pointer.
  EXPECT_EQ(2, loaded->refCount());
  Coi::release(loaded);
  Coi *again = gContentCache.get("http://host/asked.zip");
  EXPECT_EQ(loaded, again) << "the loaded item stays cached under the asked name";
  Coi::release(again);

  // The file of real.zip is still on disk, but only the asked name was loaded into memory. With
  // the disk cache off, nothing is left to answer from.
  setDiskCacheEnabled(0);
  EXPECT_EQ(nullptr, gContentCache.get("http://host/real.zip"));
}

// The callback is a plain function pointer and can't carry state, so its answer and the count of
// calls are globals that the test sets before use.
bool gAnswer = false;
int gAsked = 0;
bool answerYesNo() {
  gAsked++;
  return gAnswer;
}

// A download with its archive mark is offered to the disk cache: the host is asked once,
// and without its consent the user is told once how to switch the cache on.
TEST_F(DiskCacheTest, PutOffersDownloadsOnce) {
  std::string folder = coitest::freshFolder("diskcache_put");
  ASSERT_EQ(0, setDiskCachePath(folder.c_str()));
  // The items are handed to put() and not destroyed here; the fixture empties the cache at the
  // end.
  auto download = [](const char *url) {
    Coi *item = new Coi(url, nullptr);
    item->setIsArchive(1);
    item->setContent(strdup("PK"), 2, 0);
    return item;
  };
  MessageCapture capture;
  gAsked = 0;
  gAnswer = false;
  gHostYesNoCallback = answerYesNo;
  ASSERT_EQ(0, gContentCache.put("http://h/one.zip", download("http://h/one.zip"), "t", false));
  ASSERT_EQ(0, gContentCache.put("http://h/two.zip", download("http://h/two.zip"), "t", false));
  EXPECT_EQ(1, gAsked);
  // The callback is cleared once it has been asked, which is why the second put() doesn't ask
  // again. To ask anew, it has to be set again, as is done below.
  EXPECT_EQ(nullptr, gHostYesNoCallback);
  EXPECT_FALSE(diskCacheEnabled());
  ASSERT_EQ(2u, capture.count());
  EXPECT_EQ("enable the disk cache to save downloads.", capture.messages()[0].text);
  EXPECT_FALSE(fileExists((folder + "\\00-pxk-cache\\http\\h\\one.zip").c_str(), false));

  gAnswer = true;
  gHostYesNoCallback = answerYesNo;
  // Consent takes effect within the same put(): the download that led to the question is itself
  // saved.
  ASSERT_EQ(0, gContentCache.put("http://h/three.zip", download("http://h/three.zip"), "t", false));
  EXPECT_TRUE(diskCacheEnabled());
  EXPECT_EQ("PK", coitest::readFile(folder + "\\00-pxk-cache\\http\\h\\three.zip"));
  // With the last argument true, the item isn't written to disk even though the cache is on by
  // now.
  ASSERT_EQ(0, gContentCache.put("http://h/four.zip", download("http://h/four.zip"), "t", true));
  EXPECT_FALSE(fileExists((folder + "\\00-pxk-cache\\http\\h\\four.zip").c_str(), false));
  EXPECT_EQ(2, gAsked);
}

TEST_F(DiskCacheTest, Md5HalvesAndLocalNames) {
  uint64_t first, second;
  md5Halves("", &first, &second);
  EXPECT_EQ(0xd41d8cd98f00b204ULL, first);
  EXPECT_EQ(0xe9800998ecf8427eULL, second);

  // Flags 0 takes only the last part of the path, 1 joins the folders with "-", 2 keeps them as
  // folders, and 5 puts the host in front as well. Characters such as "?" and "=" turn into "-". A
  // name without a usable extension gets one from the content type, or ".dat" without a type;
  // "verylongext" is too long to count as an extension. A URL that ends in a slash becomes
  // index.html and sets index. A file in the cache folder is unescaped first, so "dir%2Fx.zip"
  // gives "x.zip".
  struct Case {
    const char *url;
    const char *contentType;
    int flags;
    const char *name;
    bool index;
  } cases[] = {
      {"http://host/dir/page.html", nullptr, 0, "page.html", false},
      {"http://host/dir/", nullptr, 0, "index.html", true},
      {"http://host/a b/c?d=1", "text/html", 0, "c-d-1.html", false},
      {"http://host/a b/c?d=1", "text/plain", 0, "c-d-1.txt", false},
      {"http://host/a b/c", nullptr, 0, "c.dat", false},
      {"http://host/dir/x.txt", nullptr, 1, "dir-x.txt", false},
      {"http://host/dir/x.txt", nullptr, 2, "dir\\x.txt", false},
      {"http://host/dir/x.txt", nullptr, 5, "host-dir-x.txt", false},
      {"http://host/file.verylongext", nullptr, 0, "file.verylongext.dat", false},
      {"C:\\cache\\00-pxk-cache\\http\\host\\dir%2Fx.zip", nullptr, 0, "x.zip", false},
  };
  for (const Case &c : cases) {
    char buffer[300];
    bool index = false;
    const char *name = urlToLocalName(c.url, c.contentType, buffer, sizeof buffer, c.flags, &index);
    ASSERT_NE(nullptr, name) << c.url;
    EXPECT_STREQ(c.name, name) << c.url << " flags " << c.flags;
    EXPECT_EQ(c.index, index) << c.url;
  }
  char buffer[300];
  // A local path is accepted only below the cache folder that SetUp() set.
  EXPECT_EQ(nullptr, urlToLocalName("D:\\other\\x.zip", nullptr, buffer, sizeof buffer, 0, nullptr));
}

}  // namespace
