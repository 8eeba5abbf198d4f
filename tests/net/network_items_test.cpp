// http:// and ftp:// items against the fixture's servers: page links and FTP listings as
// folders, whole loads that deliver nothing when the download fails, and loads through the
// tree walk into the text store, archives behind URLs included, with the disk cache.
#include <winsock2.h>  // before any windows.h

#include <string>
#include <vector>

#include "store/load_callbacks.h"
#include "store/load_stats.h"
#include "store/text_set.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/disk_cache.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/library_startup.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/tree_walker.h"
#include "net/connection_cache.h"
#include "net/http_client.h"
#include "tests/core/base_test_support.h"
#include "tests/net/net_test_support.h"

namespace {

using nettest::DelayedAbort;
using nettest::httpUrl;
using nettest::NetTest;
using nettest::serverLog;
using nettest::serverPort;

std::string ftpUrl(const char *server, const char *path) {
  return "ftp://127.0.0.1:" + std::to_string(serverPort(server)) + path;
}

// The text with "{url}" replaced by the URL and "{base}" by the HTTP server's address.
std::string fill(std::string text, const std::string &url) {
  for (size_t at; (at = text.find("{url}")) != std::string::npos;) text.replace(at, 5, url);
  for (size_t at; (at = text.find("{base}")) != std::string::npos;) text.replace(at, 6, httpUrl(""));
  return text;
}

size_t countOf(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

class ItemTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_NE(0, serverPort("ftp")) << "the fixture's servers are not running";
    gOptions.reset();
    gOptionsDefault.reset();
    setArchiveSupport(1);
    setArchiveMode(1, 1);
    clearToolCaches(0);
  }
  void TearDown() override {
    clearToolCaches(0);
    gOptions.reset();
    gOptionsDefault.reset();
    gLineSink = nullptr;
    gProgressCallback = nullptr;
    gLoadTarget = nullptr;
    resetFileSet();
    NetTest::TearDown();
  }

  // The names a folder traversal of the item hands out.
  static std::vector<std::string> listing(const std::string &url) {
    Coi *item = new Coi(url.c_str(), nullptr);
    std::vector<std::string> names;
    if (!item->openDir()) {
      while (Coi *child = item->nextEntry()) {
        names.push_back(child->name());
        Coi::release(child);
      }
      item->closeDir();
    }
    Coi::destroy(item);
    return names;
  }

  // Walks the URL as the browser loads it into the text set.
  static void load(TextSet *set, const std::string &url) {
    beginLoadInto(set);
    resetFileSet();
    ASSERT_EQ(0, addSingleDirRoot(url.c_str()));
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    gWalkStopped = 0;
    walkAllTreesWithProgress(2, &files, &dirs, &bytes);
    ASSERT_EQ(0, set->finish());
    clearToolCaches(0);
  }

  // The text lines of a loaded file, or "<none>" when the set has no block of that name.
  static std::vector<std::string> blockLines(TextSet &set, const std::string &name) {
    TextBlock *block = set.findBlockByName(name.c_str());
    if (!block) return {"<none>"};
    std::vector<std::string> lines;
    for (int line = block->firstLine + 2; line < block->endLine - 1; line++) lines.push_back(set.line(line));
    return lines;
  }
};

TEST_F(ItemTest, PageLinksAreItsChildren) {
  std::string site = httpUrl("/site/");
  std::vector<std::string> expected = {
      site + "a.html",       site + "b.html",        site + "c.html", site,
      site + "sub/d.html",   site + "pic.png",       site + "pics/q.gif",
      httpUrl("/q.html"),    httpUrl("/root.html"),
  };
  EXPECT_EQ(expected, listing(site + "index.html"));
  // Links end where a closing quote is missing: nothing after it is listed.
  EXPECT_FALSE(gVisitedUrls.has((site + "late.html").c_str()));
  clearToolCaches(0);
  gOptions.externalDomains = 1;
  expected.insert(expected.begin() + 8, "http://other.example/x.html");
  EXPECT_EQ(expected, listing(site + "index.html"));
}

TEST_F(ItemTest, LinksAreListedOncePerLoadAndAgainAfterIt) {
  std::string site = httpUrl("/site/");
  EXPECT_EQ(9u, listing(site + "index.html").size());
  EXPECT_EQ(std::vector<std::string>{site + "e.html"}, listing(site + "other.html"));
  // A reload starts with an empty set of visited URLs.
  clearToolCaches(0);
  EXPECT_EQ(9u, listing(site + "index.html").size());
  EXPECT_EQ(std::vector<std::string>{site + "e.html"}, listing(site + "other.html"));
}

TEST_F(ItemTest, FtpTraversalHandsOutFilesOnly) {
  std::string root = ftpUrl("ftp", "/");
  EXPECT_EQ((std::vector<std::string>{root + "readme.txt", root + "two  blanks.txt"}), listing(root));
  EXPECT_EQ((std::vector<std::string>{root + "sub/inner.txt"}), listing(root + "sub/"));
  std::string kvt = ftpUrl("kvt", "/");
  EXPECT_EQ((std::vector<std::string>{kvt + "text.txt", kvt + "name with  blanks.txt"}), listing(kvt));
}

TEST_F(ItemTest, UrlsLoadWholeAndFailedDownloadsDeliverNothing) {
  struct Case {
    std::string url;
    int rc;
    std::string content;
  } cases[] = {
      {httpUrl("/text.txt"), 0, "hello text\n"},
      {ftpUrl("ftp", "/readme.txt"), 0, "ftp readme line one\r\nftp readme line two\r\n"},
      {ftpUrl("kvt", "/skip.txt"), 0, "after a skip\n"},
      {httpUrl("/short"), 9, ""},
      {httpUrl("/chunked-cut"), 9, ""},
      {ftpUrl("kvt", "/corrupt.txt"), 9, ""},
      {ftpUrl("ftp", "/missing.txt"), 9, ""},
  };
  for (const Case &c : cases) {
    Coi *item = new Coi(c.url.c_str(), nullptr);
    char *bytes = nullptr;
    int64_t size = 0;
    EXPECT_EQ(c.rc, item->loadContent(&bytes, &size)) << c.url << "\n" << allMessages();
    EXPECT_EQ(c.content, bytes ? std::string(bytes, size) : "") << c.url;
    EXPECT_EQ(c.rc, item->open("rb")) << c.url;
    if (c.rc) {
      EXPECT_STREQ(" - download failed", item->errorText()) << c.url;
    } else {
      item->close();
    }
    Coi::destroy(item);
  }
  // Everything that was held was given back.
  for (int i = 0; i < gConnectionCache.clients.size(); i++)
    EXPECT_EQ(0, static_cast<TcpCore *>(gConnectionCache.clients.at(i))->lockCount()) << i;
}

TEST_F(ItemTest, WholeReadsStayWithinTheMemoryLimit) {
  ASSERT_EQ(0, setMemLimit(10));
  Coi *item = new Coi(httpUrl("/bytes/20000000").c_str(), nullptr);
  char *bytes = nullptr;
  int64_t size = 0;
  EXPECT_EQ(9, item->readWhole(gMemLimit * 2, &bytes, &size));
  EXPECT_EQ(nullptr, bytes);
  EXPECT_TRUE(saw("too large, cannot load") || saw("content too large")) << allMessages();
  Coi::destroy(item);
  setMemLimit(300);
}

TEST_F(ItemTest, PoolClosedWhileAnItemHoldsItsClient) {
  Coi *item = new Coi(httpUrl("/text.txt").c_str(), nullptr);
  ASSERT_EQ(0, item->readStat());
  HttpClient *held = item->data()->httpClient;
  ASSERT_NE(nullptr, held);
  gConnectionCache.closeAll();
  EXPECT_TRUE(saw("connection in use, cannot close: http://127.0.0.1:"));
  EXPECT_EQ(1, held->orphaned);
  // The item still reads through the client it holds, then lets it go with its data.
  char *bytes = nullptr;
  int64_t size = 0;
  EXPECT_EQ(0, item->loadContent(&bytes, &size));
  EXPECT_EQ("hello text\n", std::string(bytes, size));
  Coi::destroy(item);
  EXPECT_EQ(0, gConnectionCache.clients.size());
}

TEST_F(ItemTest, PageAndFtpFolderLoadIntoTheTextStore) {
  TextSet set;
  load(&set, httpUrl("/site/index.html"));
  std::vector<std::string> page = blockLines(set, httpUrl("/site/index.html"));
  ASSERT_GT(page.size(), 3u);
  EXPECT_EQ("<html><body> ", page[0]);
  EXPECT_EQ("<a href=\"a.html\">a</a> ", page[1]);
  TextSet folder;
  std::string root = ftpUrl("ftp", "/");
  load(&folder, root);
  EXPECT_EQ((std::vector<std::string>{"ftp readme line one ", "ftp readme line two "}),
            blockLines(folder, root + "readme.txt"));
  EXPECT_EQ(std::vector<std::string>{"a name with two blanks "}, blockLines(folder, root + "two  blanks.txt"));
  EXPECT_EQ(3, folder.blockCount);
  TextSet kvt;
  load(&kvt, ftpUrl("kvt", "/"));
  std::vector<std::string> text = blockLines(kvt, ftpUrl("kvt", "/text.txt"));
  ASSERT_EQ(100000u / 42 + 1, text.size());
  EXPECT_EQ("kvt line 00000 of the block download test ", text[0]);
  EXPECT_EQ(nettest::kvtText().substr(100000 / 42 * 42) + " ", text.back());
}

TEST_F(ItemTest, ZipsBehindUrlsLoadLikeFoldersThroughTheDiskCache) {
  std::string cache = testTempPath("net_disk_cache");
  ASSERT_EQ(0, setDiskCachePath(cache.c_str()));
  for (const std::string &url : {httpUrl("/site/pack.zip"), ftpUrl("ftp", "/pack.zip")}) {
    TextSet set;
    load(&set, url);
    EXPECT_EQ((std::vector<std::string>{"zip readme line one ", "zip readme line two "}),
              blockLines(set, url + "\\\\docs\\readme.txt"))
        << url << "\n" << allMessages();
    EXPECT_EQ(std::vector<std::string>{"notes inside the zip "}, blockLines(set, url + "\\\\notes.txt")) << url;
  }
  // The http download has its content type and so its archive mark: the disk cache keeps it.
  char diskName[512];
  ASSERT_NE(nullptr, gContentCache.diskFileName(httpUrl("/site/pack.zip").c_str(), diskName, sizeof diskName, nullptr));
  std::string saved = basetest::readFile(diskName);
  EXPECT_EQ("PK", saved.substr(0, 2));
  Coi *fromDisk = gContentCache.get(httpUrl("/site/pack.zip").c_str());
  ASSERT_NE(nullptr, fromDisk);
  EXPECT_EQ(static_cast<int64_t>(saved.size()), fromDisk->data()->contentSize);
  Coi::release(fromDisk);
  setDiskCachePath(testTempPath("").c_str());
}

TEST_F(ItemTest, PrefetchHoldsTheDownloadUnlessItIsPlainBinary) {
  struct Case {
    std::string url;
    bool force;
    int rc;
    const char *note;
  } cases[] = {
      {httpUrl("/text.txt"), false, 0, "prefetch done, 11"},
      {httpUrl("/image.gif"), false, 2, "skip web prefetch, isbin=1 arc=0 type=image/gif"},
      {httpUrl("/image.gif"), true, 0, "prefetch done, 6"},
      {httpUrl("/data.zip"), false, 0, "prefetch, b=1 a=1: "},
      {"C:\\local.txt", false, 1, nullptr},
  };
  for (const Case &c : cases) {
    Coi *item = new Coi(c.url.c_str(), nullptr);
    EXPECT_EQ(c.rc, item->prefetch(c.force)) << c.url;
    if (c.note) {
      EXPECT_TRUE(saw(c.note)) << c.url << "\n" << allMessages();
    }
    EXPECT_EQ(c.rc == 0, item->hasContent()) << c.url;
    Coi::destroy(item);
  }
}

TEST_F(ItemTest, HttpsNamesAreRefusedClearly) {
  Coi *item = new Coi("https://127.0.0.1/x.txt", nullptr);
  EXPECT_EQ(9, item->readStat());
  EXPECT_TRUE(saw("https is not supported (no TLS): https://127.0.0.1/x.txt"));
  Coi::destroy(item);
}

// Each hostile server of the fixture, loaded as the browser loads a URL: exactly what comes
// into the text store and the line that says why. A failed download is requested once and
// reported once.
TEST_F(ItemTest, HostileHttpServersLoadWholeFilesOrNothing) {
  setNetWaitSeconds(2);
  const std::vector<std::string> none = {"<none>"};
  struct Case {
    const char *path;
    std::vector<std::string> lines;
    const char *message;
    const char *loadedAs;  // the name after a redirect
  } cases[] = {
      {"/trickle-head", none, "no complete answer from 127.0.0.1:", nullptr},
      {"/head-bytes", none, "header longer than 65536 bytes or 1000 lines", nullptr},
      {"/head-lines", none, "header longer than 65536 bytes or 1000 lines", nullptr},
      {"/status-only", none, "download incomplete: {url}, the response head was cut off", nullptr},
      {"/header-then-close", none, "download incomplete: {url}, the response head was cut off", nullptr},
      {"/no-blank-line", none, "download incomplete: {url}, the response head was cut off", nullptr},
      {"/garbage-status", none, "http: wrong status line on {url}: \"HELLO THERE\"", nullptr},
      {"/no-status", none, "http: wrong status line on {url}: \"Content-Type: text/plain\"", nullptr},
      {"/empty", none, "http: no answer from server: {url}", nullptr},
      {"/long-body", none, "download has unexpected size: {url} 10/5", nullptr},
      {"/to-ftp", none, "redirect to another protocol refused: ftp://127.0.0.1/x.txt", nullptr},
      {"/to-javascript", none, "redirect to another protocol refused: javascript:alert(1)", nullptr},
      {"/to-data", none, "redirect to another protocol refused: data:text/plain,hi", nullptr},
      {"/to-file", none, "redirect to another protocol refused: file:///etc/passwd", nullptr},
      {"/to-upper", {"hello text "}, "redirected to {base}/text.txt", "/text.txt"},
      {"/to-control", {"control replaced "}, "redirected to {base}/ctl_target.txt", "/ctl_target.txt"},
  };
  for (const Case &c : cases) {
    std::string url = httpUrl(c.path);
    serverLog();
    MessageCapture::messages().clear();
    TextSet set;
    load(&set, url);
    EXPECT_EQ(c.lines, blockLines(set, c.loadedAs ? httpUrl(c.loadedAs) : url)) << c.path << "\n" << allMessages();
    std::string message = fill(c.message, url);
    EXPECT_EQ(1u, countOf(allMessages(), message)) << c.path << "\n" << allMessages();
    EXPECT_EQ(1u, countOf(serverLog(), std::string("GET ") + c.path + " ")) << c.path;
  }
}

TEST_F(ItemTest, FtpNamesAreTakenAsTheyCameOrSkippedAndSizesMustMatch) {
  std::string root = ftpUrl("names", "/");
  EXPECT_EQ((std::vector<std::string>{root + "good.txt", root + "short.txt", root + "long.txt"}), listing(root));
  std::string prefix = "-rw-r--r-- 1 o g 10 Jan 05 12:00 ";
  for (const std::string &skipped : std::vector<std::string>{"control character in a name in listing, skipping: " + prefix + "bell?.txt",
                                     "control character in a name in listing, skipping: " + prefix + "cr?name.txt",
                                     "line break in a name in listing, skipping: " + prefix + "lf",
                                     "wrong format: name.txt - skipping",
                                     "control character in a name in listing, skipping: " + prefix + "nul",
                                     "line too long for the name field in listing, skipping: " + prefix + "nnnn",
                                     "line too long for the name field in listing, skipping: " + prefix + "wwww"})
    EXPECT_TRUE(saw(skipped)) << skipped << "\n" << allMessages();
  TextSet set;
  load(&set, root);
  EXPECT_EQ(std::vector<std::string>{"good file "}, blockLines(set, root + "good.txt"));
  EXPECT_EQ(std::vector<std::string>{"<none>"}, blockLines(set, root + "short.txt"));
  EXPECT_EQ(std::vector<std::string>{"<none>"}, blockLines(set, root + "long.txt"));
  EXPECT_TRUE(saw("download has unexpected size: " + root + "short.txt 50/100")) << allMessages();
  EXPECT_TRUE(saw("download has unexpected size: " + root + "long.txt 10/5"));
}

TEST_F(ItemTest, KvtFailuresSayWhatFailed) {
  struct Case {
    const char *path;
    const char *message;
  } cases[] = {
      {"/cut-reply.bin", "ftp: cannot open {url}: kvt stream cut off before the reply"},
      {"/cut-skip.bin", "ftp: cannot open {url}: kvt stream cut off after 2 of 5 skipped bytes"},
      {"/cut-data.txt", "kvt stream cut off after 40 of 100 bytes: cut-data.txt"},
  };
  for (const Case &c : cases) {
    std::string url = ftpUrl("kvt", c.path);
    TextSet set;
    load(&set, url);
    EXPECT_EQ(std::vector<std::string>{"<none>"}, blockLines(set, url)) << c.path;
    EXPECT_TRUE(saw(fill(c.message, url))) << c.path << "\n" << allMessages();
  }
  EXPECT_FALSE(saw("session expired")) << allMessages();
}

// A stop while a server keeps quiet ends the load at once; what fails after it is no failure
// to report.
TEST_F(ItemTest, AStoppedLoadReportsNoFailures) {
  for (const std::string &url : {httpUrl("/silent"), ftpUrl("mute", "/x.txt"), ftpUrl("mute", "/")}) {
    MessageCapture::messages().clear();
    TextSet set;
    {
      DelayedAbort escape(300);
      load(&set, url);
    }
    gAbortFlag = false;
    EXPECT_EQ(std::vector<std::string>{"<none>"}, blockLines(set, url)) << url;
    EXPECT_EQ(std::string::npos, allMessages().find("failed")) << url << "\n" << allMessages();
    if (url.back() != '/') {
      EXPECT_TRUE(saw(url + " - download stopped")) << url << "\n" << allMessages();
    }
  }
}

}  // namespace
