// http:// and ftp:// items against the fixture's servers: page links and FTP listings as
// folders, whole loads that deliver nothing when the download fails, and loads through the
// tree walk into the text store, archives behind URLs included, with the disk cache.
#include <winsock2.h>  // before any windows.h

#include <cstdio>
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
#include "core/snapfile_writer.h"
#include "core/strings.h"
#include "net/connection_cache.h"
#include "net/ftp_client.h"
#include "net/http_client.h"
#include "store/text_block.h"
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

// The placeholders of the hostile table: "{http}" the HTTP server, "{port}" its port,
// "{ftp:NAME}" the scripted FTP server NAME, "{pass}" the anonymous password.
std::string fillServers(std::string text) {
  for (size_t at; (at = text.find("{http}")) != std::string::npos;) text.replace(at, 6, httpUrl(""));
  for (size_t at; (at = text.find("{port}")) != std::string::npos;) text.replace(at, 6, std::to_string(serverPort("http")));
  for (size_t at; (at = text.find("{pass}")) != std::string::npos;) text.replace(at, 6, gFtpPassword);
  for (size_t at; (at = text.find("{ftp:")) != std::string::npos;) {
    size_t end = text.find('}', at);
    text.replace(at, end + 1 - at, ftpUrl(text.substr(at + 5, end - at - 5).c_str(), ""));
  }
  return text;
}

// What the server of the URL received since the last call: the HTTP server's request lines,
// or the commands a scripted FTP server logged.
std::string requestsOf(const std::string &url) {
  if (startsWith(url.c_str(), "http://")) return serverLog();
  std::string port = url.substr(16, url.find('/', 16) - 16);
  for (const char *server : {"multi", "names", "longline", "kvt"}) {
    if (std::to_string(serverPort(server)) != port) continue;
    std::string path = testTempPath((std::string(server) + ".log").c_str());
    std::string log = basetest::readFile(path);
    remove(path.c_str());
    return log;
  }
  return "<no log>";
}

size_t errorCount() {
  size_t errors = 0;
  for (const MessageCapture::Message &m : MessageCapture::messages()) errors += m.kind == 1;
  return errors;
}

// Each hostile server of the fixture, loaded as the browser loads a URL: exactly the
// requests the server received, what comes into the text store, and one line that says why
// a load failed (one error in all). A failed download is requested once and reported once.
TEST_F(ItemTest, HostileServersGiveTheWholeResourceOrOneClearFailure) {
  const std::vector<std::string> none = {"<none>"};
  const std::string longPath = "/long/" + std::string(402, 'p'), deepFolder = std::string(270, 'd');
  const std::string login = "USER anonymous\nPASS {pass}\nTYPE I\n";
  struct Row {
    std::string url;
    std::string loadedAs;  // the block's name, when it is not the URL (a redirect, a folder's file)
    std::vector<std::string> lines;
    const char *message;  // said once, by the one error line of a failure; null: no error
    std::string requests;
    int waitSeconds;
  } rows[] = {
      {"{http}/trickle-head", "", none, "no complete answer from 127.0.0.1:", "GET /trickle-head HTTP/1.1\n", 2},
      {"{http}/head-bytes", "", none, "header longer than 65536 bytes or 1000 lines", "GET /head-bytes HTTP/1.1\n", 2},
      {"{http}/head-lines", "", none, "header longer than 65536 bytes or 1000 lines", "GET /head-lines HTTP/1.1\n", 2},
      {"{http}/status-only", "", none, "download incomplete: {url}, the response head was cut off", "GET /status-only HTTP/1.1\n", 2},
      {"{http}/header-then-close", "", none, "download incomplete: {url}, the response head was cut off",
       "GET /header-then-close HTTP/1.1\n", 2},
      {"{http}/no-blank-line", "", none, "download incomplete: {url}, the response head was cut off",
       "GET /no-blank-line HTTP/1.1\n", 2},
      {"{http}/garbage-status", "", none, "http: wrong status line on {url}: \"HELLO THERE\"", "GET /garbage-status HTTP/1.1\n", 2},
      {"{http}/no-status", "", none, "http: wrong status line on {url}: \"Content-Type: text/plain\"",
       "GET /no-status HTTP/1.1\n", 2},
      {"{http}/empty", "", none, "http: no answer from server: {url}", "GET /empty HTTP/1.1\n", 2},
      {"{http}/long-body", "", none, "download has unexpected size: {url} 10/5", "GET /long-body HTTP/1.1\n", 2},
      {"{http}/to-ftp", "", none, "redirect to another protocol refused: ftp://127.0.0.1/x.txt", "GET /to-ftp HTTP/1.1\n", 2},
      {"{http}/to-javascript", "", none, "redirect to another protocol refused: javascript:alert(1)",
       "GET /to-javascript HTTP/1.1\n", 2},
      {"{http}/to-data", "", none, "redirect to another protocol refused: data:text/plain,hi", "GET /to-data HTTP/1.1\n", 2},
      {"{http}/to-file", "", none, "redirect to another protocol refused: file:///etc/passwd", "GET /to-file HTTP/1.1\n", 2},
      {"{http}/to-upper", "{http}/text.txt", {"hello text "}, nullptr, "GET /to-upper HTTP/1.1\nGET /text.txt HTTP/1.1\n", 2},
      // Interim answers are passed over; a partial answer is no resource.
      {"{http}/continue-ok", "", {"final answer "}, nullptr, "GET /continue-ok HTTP/1.1\n", 2},
      {"{http}/continue-404", "", none, "HTTP/1.1 404 Not Found: {url}", "GET /continue-404 HTTP/1.1\n", 2},
      {"{http}/partial", "", none, "HTTP/1.1 206 Partial Content: {url}", "GET /partial HTTP/1.1\n", 2},
      // A URL beyond the limit is refused, never shortened: named, redirected to or listed.
      {"{http}" + longPath, "", none, "url overflow, longer than 290 characters: http://127.0.0.1:", "", 2},
      {"{http}/to-long", "", none, "url overflow, longer than 290 characters: /long/qqq", "GET /to-long HTTP/1.1\n", 2},
      {"{ftp:multi}/" + deepFolder + "/", "{url}a.txt", none, "url overflow, longer than 290 characters: ftp://127.0.0.1:",
       login + "PASV\nLIST " + deepFolder + "/\n", 2},
      // A port is 1 to 65535 in digits: one 65536 above the server's does not reach it.
      {"http://127.0.0.1:" + std::to_string(serverPort("http") + 65536) + "/text.txt", "", none, "bad port in URL: {url}", "", 2},
      // Lines are whole or a failure: the tail of a long line is no line of its own.
      {"{http}/long-header", "", none, "http: response head line longer than 4086 bytes: {url}", "GET /long-header HTTP/1.1\n", 2},
      {"{http}/chunk-zeros", "", none, "http: chunk size line longer than 4086 bytes: {url}", "GET /chunk-zeros HTTP/1.1\n", 2},
      {"{http}/chunk-no-end", "", none, "http: chunk of 5 bytes not followed by its line end: {url}",
       "GET /chunk-no-end HTTP/1.1\n", 2},
      {"{http}/chunked-cut", "", none, "http read error, no chunk header", "GET /chunked-cut HTTP/1.1\n", 2},
      {"{http}/chunk-ext-each", "", {"hello world "}, nullptr, "GET /chunk-ext-each HTTP/1.1\n", 2},
      {"{http}/length-blank", "", {"blank "}, nullptr, "GET /length-blank HTTP/1.1\n", 2},
      {"{ftp:longline}/x.txt", "", none, "ftp: reply line longer than 890 bytes from 127.0.0.1", "", 2},
      // FTP replies of several lines are read whole; a failure shows the server's line.
      {"{ftp:multi}/", "{url}a.txt", {"multi-line replies read whole "}, nullptr,
       login + "PASV\nLIST .\nPASV\nRETR a.txt\n", 2},
      {"{ftp:multi}/missing.txt", "", none, "ftp: cannot retrieve missing.txt: 550 end", login + "PASV\nRETR missing.txt\n", 2},
      // A single file that comes short of the size its server announced.
      {"{ftp:names}/short.txt", "", none, "download has unexpected size: {url} 50/100", login + "PASV\nRETR short.txt\n", 2},
      // Redirects resolve as RFC 3986 says; blanks and control characters are encoded.
      {"{http}/loc/scheme-relative", "{http}/text.txt", {"hello text "}, nullptr,
       "GET /loc/scheme-relative HTTP/1.1\nGET /text.txt HTTP/1.1\n", 2},
      {"{http}/loc/query", "{http}/loc/query?q=1", {"query kept "}, nullptr,
       "GET /loc/query HTTP/1.1\nGET /loc/query?q=1 HTTP/1.1\n", 2},
      {"{http}/loc/a/b/dots", "{http}/loc/a/c/d.txt", {"dots resolved "}, nullptr,
       "GET /loc/a/b/dots HTTP/1.1\nGET /loc/a/c/d.txt HTTP/1.1\n", 2},
      {"{http}/to-control", "{http}/ctl%07target.txt", {"control encoded "}, nullptr,
       "GET /to-control HTTP/1.1\nGET /ctl%07target.txt HTTP/1.1\n", 2},
      {"{http}/to-blank", "{http}/with%20blank.txt", {"blank encoded "}, nullptr,
       "GET /to-blank HTTP/1.1\nGET /with%20blank.txt HTTP/1.1\n", 2},
      {"{http}/with blank.txt", "", {"blank encoded "}, nullptr, "GET /with%20blank.txt HTTP/1.1\n", 2},
      // A user name is never taken for the host, and the refusal does not show the password.
      {"http://user:secret@127.0.0.1:{port}/text.txt", "", none, "user names in URLs are not supported: {http}/text.txt", "", 2},
      {"http://[::1]:{port}/text.txt", "", none, "IPv6 addresses in URLs are not supported: {url}", "", 2},
      // A chain of redirects has one wait in all; its limit opens no connection it would not
      // use; a URL met again is not requested again.
      {"{http}/slow-redirect/2", "", none, "no complete answer from 127.0.0.1:{port} within 4 s",
       "GET /slow-redirect/2 HTTP/1.1\nGET /slow-redirect/1 HTTP/1.1\n", 4},
      {"{http}/redirect/6", "", none, "http: no final answer after 6 requests (redirect loop): {url}",
       "GET /redirect/6 HTTP/1.1\nGET /redirect/5 HTTP/1.1\nGET /redirect/4 HTTP/1.1\nGET /redirect/3 HTTP/1.1\n"
       "GET /redirect/2 HTTP/1.1\nGET /redirect/1 HTTP/1.1\n",
       2},
      {"{http}/loop", "", none, "http: redirect loop at {url}: {url}", "GET /loop HTTP/1.1\n", 2},
      // Encodings this client cannot undo.
      {"{http}/gzip", "", none, "content encoding gzip not supported: {url}", "GET /gzip HTTP/1.1\n", 2},
      {"{http}/te-gzip", "", none, "transfer encoding gzip, chunked not supported: {url}", "GET /te-gzip HTTP/1.1\n", 2},
      // A stated size above the memory limit fails before any of the body.
      {"{http}/huge-length", "", none, "content too large (400 mb): {url}", "GET /huge-length HTTP/1.1\n", 2},
  };
  for (const Row &row : rows) {
    std::string url = fillServers(row.url);
    std::string loadedAs = row.loadedAs.empty() ? url : fillServers(row.loadedAs);
    for (size_t at; (at = loadedAs.find("{url}")) != std::string::npos;) loadedAs.replace(at, 5, url);
    setNetWaitSeconds(row.waitSeconds);
    requestsOf(url);
    MessageCapture::messages().clear();
    TextSet set;
    load(&set, url);
    EXPECT_EQ(row.lines, blockLines(set, loadedAs)) << url << "\n" << allMessages();
    EXPECT_EQ(fillServers(row.requests), requestsOf(url)) << url;
    EXPECT_EQ(row.message ? 1u : 0u, errorCount()) << url << "\n" << allMessages();
    if (row.message) {
      EXPECT_EQ(1u, countOf(allMessages(), fill(fillServers(row.message), url))) << url << "\n" << allMessages();
    }
  }
}

TEST_F(ItemTest, FtpNamesAreTakenAsTheyCameOrSkippedAndSizesMustMatch) {
  std::string root = ftpUrl("names", "/"), longName = std::string(200, 'm') + ".txt";
  EXPECT_EQ((std::vector<std::string>{root + "good.txt", root + "short.txt", root + "long.txt", root + longName,
                                      root + "big.txt"}),
            listing(root));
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
  EXPECT_EQ(std::vector<std::string>{"a long name "}, blockLines(set, root + longName));
  EXPECT_TRUE(saw("download has unexpected size: " + root + "short.txt 50/100")) << allMessages();
  EXPECT_TRUE(saw("download has unexpected size: " + root + "long.txt 10/5"));
  // A listed size above the memory limit is refused before the file is asked for.
  EXPECT_TRUE(saw("content too large (999999 mb): " + root + "big.txt"));
  EXPECT_EQ(std::string::npos, requestsOf(root).find("RETR big.txt"));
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
  for (const std::string &url : {httpUrl("/silent"), httpUrl("/chunked-stall"), ftpUrl("mute", "/x.txt"), ftpUrl("mute", "/")}) {
    MessageCapture::messages().clear();
    TextSet set;
    {
      DelayedAbort escape(300);
      load(&set, url);
    }
    gAbortFlag = false;
    EXPECT_EQ(std::vector<std::string>{"<none>"}, blockLines(set, url)) << url;
    EXPECT_EQ(0u, errorCount()) << url << "\n" << allMessages();
    if (url.back() != '/') {
      EXPECT_TRUE(saw(url + " - download stopped")) << url << "\n" << allMessages();
    }
  }
}

// Several URLs on one command line load each as it would alone: a page, an archive in any
// place, an FTP folder among them. A URL named twice is requested once, and no request names
// a folder as a file.
TEST_F(ItemTest, UrlsOfOneCommandLineLoadAsTheyWouldAlone) {
  std::string page = httpUrl("/text.txt"), zip = httpUrl("/site/pack.zip"), folder = ftpUrl("multi", "/");
  // Each load downloads the archive (no copy of an earlier one from the disk cache).
  setDiskCacheEnabled(0);
  for (const std::vector<std::string> &urls : std::vector<std::vector<std::string>>{
           {page, zip, folder, page}, {zip, folder, page}, {folder, page, zip, zip}}) {
    std::string text;
    for (const std::string &url : urls) text += url + " ";
    serverLog();
    requestsOf(folder);
    TextSet set;
    beginLoadInto(&set);
    resetFileSet();
    ASSERT_EQ(0, processFlatDirParms(nullptr, text.c_str(), 1)) << text << "\n" << allMessages();
    int files = 0, dirs = 0;
    int64_t bytes = 0;
    walkAllTreesWithProgress(2, &files, &dirs, &bytes);
    ASSERT_EQ(0, set.finish());
    clearToolCaches(0);
    EXPECT_EQ(std::vector<std::string>{"hello text "}, blockLines(set, page)) << text << "\n" << allMessages();
    EXPECT_EQ(std::vector<std::string>{"notes inside the zip "}, blockLines(set, zip + "\\\\notes.txt")) << text;
    EXPECT_EQ(std::vector<std::string>{"multi-line replies read whole "}, blockLines(set, folder + "a.txt")) << text;
    // The collection's own header block, the page, two entries and the folder's file.
    EXPECT_EQ(5, set.blockCount) << text;
    EXPECT_EQ("GET /text.txt HTTP/1.1\nGET /site/pack.zip HTTP/1.1\n", serverLog()) << text;
    EXPECT_EQ(fillServers("USER anonymous\nPASS {pass}\nTYPE I\nPASV\nLIST .\nPASV\nRETR a.txt\n"), requestsOf(folder)) << text;
    EXPECT_EQ(0u, errorCount()) << text << "\n" << allMessages();
  }
  setDiskCacheEnabled(1);
  // Even when asked to, a folder is never retrieved as a file.
  FtpClient client("ftp://127.0.0.1");
  ASSERT_EQ(0, client.login("127.0.0.1", serverPort("multi")));
  client.parseUrl(folder.c_str());
  EXPECT_EQ(9, client.openFile(client.path, "rb"));
  EXPECT_TRUE(saw("ftp: no file name to retrieve: " + folder));
  client.logout();
  EXPECT_EQ(std::string::npos, requestsOf(folder).find("RETR"));
}

// A snapfile from the network keeps the names of its entries, but nothing of the local disk
// stands for them: not while it loads, not when files are checked for changes, not on a reload.
TEST_F(ItemTest, EntriesOfARemoteSnapfileNeverReadTheLocalDisk) {
  std::string local = testTempPath("remote-named.txt");
  FILE *file = fopen(local.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  fputs("local text that must not appear\n", file);
  fclose(file);
  TextSet set;
  gReadSnapfilesDirect = 1;
  load(&set, httpUrl("/remote.snap"));
  gReadSnapfilesDirect = 0;
  EXPECT_EQ(std::vector<std::string>{"remote text of the entry "}, blockLines(set, local)) << allMessages();
  TextBlock *block = set.findBlockByName(local.c_str());
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(1, block->remote);
  EXPECT_EQ(0, block->fileTime);
  int code = 0;
  EXPECT_EQ(0, block->fileChanged(&code));
  EXPECT_EQ(8, code);
  EXPECT_EQ(9, block->reloadFile(nullptr));
  EXPECT_EQ(std::vector<std::string>{"remote text of the entry "}, blockLines(set, local));
}

}  // namespace
