// The HTTP client against the scripted server of the fixture (tests/net/net_servers.py).
#include <random>
#include <string>

#include "core/coi.h"
#include "core/key_map.h"
#include "core/library_startup.h"
#include "core/version_text.h"
#include "net/http_client.h"
#include "net/proxy.h"
#include "net/url_parts.h"
#include "tests/net/net_test_support.h"

namespace {

using nettest::DelayedAbort;
using nettest::httpUrl;
using nettest::Loopback;
using nettest::NetTest;
using nettest::serverLog;
using nettest::serverPort;

// An item that is deleted with the scope.
struct Item {
  // Owned by this struct and released in its destructor, so a test that stops at a fatal check
  // does not leak it.
  Coi *coi;
  explicit Item(const std::string &url) : coi(new Coi(url.c_str(), nullptr)) {}
  ~Item() { Coi::destroy(coi); }
  Coi *operator->() const { return coi; }
};

class HttpTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    ASSERT_NE(0, serverPort("http")) << "the fixture's HTTP server is not running";
  }
  void TearDown() override {
    // Closes the connection before the base fixture takes down its part, also when a test stopped
    // halfway through a body.
    client.close();
    NetTest::TearDown();
  }

  // The whole body of a URL; rc gets the result.
  std::string load(const std::string &url, int *rc, int64_t limit = kHtmlPageLimit) {
    char *bytes = nullptr;
    int64_t size = 0;
    *rc = client.loadWhole(url.c_str(), limit, &bytes, &size);
    std::string body = bytes ? std::string(bytes, static_cast<size_t>(size)) : "";
    if (bytes) {
      // A zero byte follows the body and is not part of its size, so the buffer can also be used
      // as a C string.
      EXPECT_EQ(0, bytes[size]);
    }
    free(bytes);
    return body;
  }
  // The body streamed through readMeta and readBody in small reads; rc gets the first
  // failure (-1 of a read, or readMeta's result).
  std::string stream(const std::string &url, int *rc) {
    // readMeta has to come first, as it sends the request and reads the head. If it fails, the
    // loop is never entered and its result stays in rc.
    Item item(url);
    *rc = client.readMeta(url.c_str(), "rb", item.coi);
    std::string body;
    char buffer[1000];
    int got;
    // Testing rc first stops the loop after a read error, while the bytes received until then stay
    // in the returned body.
    while (!*rc && (got = client.readBody(buffer, sizeof buffer)) != 0) {
      if (got < 0) *rc = -1;
      else body.append(buffer, got);
    }
    client.close();
    return body;
  }

  HttpClient client{"http://127.0.0.1"};
};

// The part of the request head that is the same with and without a proxy. The tests compare whole
// heads, so the order of these lines matters as well.
std::string fixedHeaders() {
  return std::string("User-Agent: ") + programVersionText() +
         "\r\nAccept: text/html;q=0.9,*/*;q=0.8\r\nAccept-Language: en-us,en;q=0.8\r\n"
         "Accept-Charset: ISO-8859-1,utf-8;q=0.7,*;q=0.7\r\n";
}

TEST_F(HttpTest, RequestHeadsDirectAndThroughTheProxy) {
  int rc = 0;
  std::string port = std::to_string(serverPort("http"));
  // The echo path returns the request head as its body, which lets the test see exactly what was
  // sent. A direct request carries just the path, and its Host line names the port because it is
  // not 80.
  EXPECT_EQ("GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + fixedHeaders() + "Connection: close\r\n\r\n",
            load(httpUrl("/echo"), &rc));
  EXPECT_EQ(0, rc);
  // The fixture's server plays the proxy itself, so it answers for far.example and that name is
  // never looked up.
  setProxy("127.0.0.1", serverPort("http"));
  // Port 80 needs no suffix; the proxy form carries the absolute URL.
  EXPECT_EQ("GET http://far.example/echo HTTP/1.1\r\nHost: far.example\r\n" + fixedHeaders() +
                "Proxy-Connection: close\r\n\r\n",
            load("http://far.example/echo", &rc));
  EXPECT_EQ("GET http://far.example:8080/echo HTTP/1.1\r\nHost: far.example:8080\r\n" + fixedHeaders() +
                "Proxy-Connection: close\r\n\r\n",
            load("http://far.example:8080/echo", &rc));
  // Called only to drop the entries logged so far, so the check below sees the HEAD request alone.
  serverLog();
  Item root("http://far.example/");
  EXPECT_EQ(0, client.readHead(root->name(), root.coi));
  // An empty host name turns the proxy off again.
  gProxyHost[0] = 0;
  EXPECT_EQ("HEAD http://far.example/ HTTP/1.1\n", serverLog());
}

TEST_F(HttpTest, HostRootAnsweringANonTextTypeSwitchesToGet) {
  serverLog();
  HttpClient other("http://localhost");
  Item path(httpUrl("/image.gif", "localhost"));
  // The image is no host root, so its type is accepted from the HEAD answer and this client keeps
  // using HEAD.
  EXPECT_EQ(0, other.readHead(path->name(), path.coi));
  EXPECT_EQ(0, other.useGet);
  EXPECT_EQ(0, other.firstRequest);
  Item root(httpUrl("/", "localhost"));
  // For the host root the HEAD answer has a non-text type, so the client asks again with GET and
  // remembers that in useGet. The type kept on the item is the one from the second answer.
  EXPECT_EQ(0, client.readHead(root->name(), root.coi));
  EXPECT_EQ(1, client.useGet);
  EXPECT_EQ(0, client.firstRequest);
  EXPECT_EQ("HEAD /image.gif HTTP/1.1\nHEAD / HTTP/1.1\nGET / HTTP/1.1\n", serverLog());
  EXPECT_STREQ("text/html", root->headerValue("content-type"));
}

TEST_F(HttpTest, RedirectsFollowUpToSixRequests) {
  // Going from /redirect/5 down to /redirect/0 takes exactly six requests, the most that are
  // allowed. The item then carries the final URL as its name and the first one as its original
  // name.
  Item item(httpUrl("/redirect/5"));
  EXPECT_EQ(0, client.readHead(item->name(), item.coi));
  EXPECT_EQ(httpUrl("/redirect/0"), item->name());
  EXPECT_EQ(httpUrl("/redirect/5"), item->origName());
  EXPECT_TRUE(saw("redirected to " + httpUrl("/redirect/4")));
  EXPECT_TRUE(gVisitedUrls.has(httpUrl("/redirect/0").c_str()));
  Item relative(httpUrl("/rel/x/y/a.html"));
  // The Location is relative here and is resolved against the page that sent it, so y/a.html leads
  // to b.html one folder up.
  EXPECT_EQ(0, client.readHead(relative->name(), relative.coi));
  EXPECT_EQ(httpUrl("/rel/x/b.html"), relative->name());
  // No final answer within six requests is a failure, not the last redirect's success; a
  // URL met again in the chain is a loop at once.
  Item endless(httpUrl("/redirect/6"));
  EXPECT_EQ(9, client.readHead(endless->name(), endless.coi));
  EXPECT_TRUE(saw("http: no final answer after 6 requests (redirect loop): " + httpUrl("/redirect/6")));
  // This page redirects to itself, so the second step already meets a known URL; the limit of six
  // is not needed to stop it.
  Item loop(httpUrl("/loop"));
  EXPECT_EQ(9, client.readHead(loop->name(), loop.coi));
  EXPECT_TRUE(saw("http: redirect loop at " + httpUrl("/loop") + ": " + httpUrl("/loop")));
  int rc = 0;
  // The streaming path keeps to the same limit as readHead.
  stream(httpUrl("/redirect/6"), &rc);
  EXPECT_EQ(9, rc);
}

TEST_F(HttpTest, HttpsIsRefusedWithAClearMessage) {
  Item secure(httpUrl("/to-https"));
  EXPECT_EQ(9, client.readHead(secure->name(), secure.coi));
  // A single message names both ends of the redirect and the reason, so the user sees which page
  // led to https.
  EXPECT_EQ("redirect failed: " + httpUrl("/to-https") + " / https://127.0.0.1/secure.txt (https is not supported: no TLS)",
            messages.only());
  Item direct("https://127.0.0.1/x");
  EXPECT_EQ(9, client.readHead(direct->name(), direct.coi));
  EXPECT_TRUE(saw("https is not supported (no TLS): https://127.0.0.1/x"));
  EXPECT_EQ(9, client.parseUrl("https://127.0.0.1/x"));
}

TEST_F(HttpTest, StatusErrorsAndBrokenHeads) {
  // All four give 9, but each has its own message. A 304 without a Location fails as a redirect
  // with no target, and a line without a colon or an unusable length makes the whole head invalid.
  struct Case {
    const char *path;
    const char *message;
  } cases[] = {
      {"/404", "HTTP/1.1 404 Not Found: "},
      {"/304", "rc 304 but no Location on 304"},
      {"/bad-header", "wrong http header on object: "},
      {"/bad-length", "http: wrong content length on "},
  };
  for (const Case &c : cases) {
    Item item(httpUrl(c.path));
    EXPECT_EQ(9, client.readHead(item->name(), item.coi)) << c.path;
    EXPECT_TRUE(saw(c.message)) << c.path << "\n" << allMessages();
  }
  EXPECT_TRUE(saw("header line is: no colon here"));
}

TEST_F(HttpTest, ContentTypesAndDatesMarkTheItem) {
  // A time of 0 means that no usable date was sent; the shortened date counts as none. The value
  // 784887151 is 15 November 1994, 08:12:31 UTC. An archive is marked binary as well, while an
  // image is only binary.
  struct Case {
    const char *path;
    int binary;
    int archive;
    int64_t time;
  } cases[] = {
      {"/text.txt", 0, 0, 784887151}, {"/page.html", 0, 0, 0}, {"/image.gif", 1, 0, 0},
      {"/data.zip", 1, 1, 0},         {"/short-date.txt", 0, 0, 0},
  };
  for (const Case &c : cases) {
    Item item(httpUrl(c.path));
    ASSERT_EQ(0, client.readHead(item->name(), item.coi)) << c.path;
    EXPECT_TRUE(item->known & kKnownBinary) << c.path;
    EXPECT_EQ(c.binary, item->binary) << c.path;
    EXPECT_EQ(c.archive, item->archiveMark()) << c.path;
    EXPECT_EQ(c.time, item->modTime) << c.path;
    EXPECT_TRUE(item->known & kKnownSize) << c.path;
  }
}

TEST_F(HttpTest, BodiesChunkedOrWithoutLengthComeBackWhole) {
  int rc = 0;
  EXPECT_EQ("hello", load(httpUrl("/chunked"), &rc));
  EXPECT_EQ(0, rc);
  EXPECT_EQ("hello", load(httpUrl("/chunked-ext"), &rc));
  EXPECT_EQ(0, rc);
  // An extension on the last chunk is noted in a message but does not make the body fail.
  EXPECT_TRUE(saw("unexpected last-chunk end: \"0;name=value\""));
  std::string chunked = load(httpUrl("/chunked-big"), &rc);
  EXPECT_EQ(0, rc);
  std::string closeDelimited = load(httpUrl("/nolength-big"), &rc);
  EXPECT_EQ(0, rc);
  // Both big answers carry the same 120000 bytes, once in chunks and once ended by closing the
  // connection, so they can be compared with each other.
  ASSERT_EQ(120000u, chunked.size());
  EXPECT_EQ(chunked, closeDelimited);
  // A line has 45 characters with its line end, so 53 characters reach just past the number of the
  // second line.
  EXPECT_EQ("0000000 abcdefghijklmnopqrstuvwxyz0123456789\n0000001 ", chunked.substr(0, 53));
  EXPECT_EQ(chunked, stream(httpUrl("/chunked-big"), &rc));
  EXPECT_EQ(0, rc);
  EXPECT_EQ(chunked, stream(httpUrl("/nolength-big"), &rc));
  EXPECT_EQ(0, rc);
  // An answer without any head is taken as body from its first byte on, so nothing of the page is
  // lost while looking for headers.
  EXPECT_EQ("  <html><body>first</body>\n<p>second</p>\n", "  " + stream(httpUrl("/headless"), &rc));
  EXPECT_EQ(0, rc);
  EXPECT_EQ("<html><body>first</body>\n<p>second</p>\n", load(httpUrl("/headless"), &rc));
}

TEST_F(HttpTest, TruncatedBodiesAreFailures) {
  int rc = 0;
  // loadWhole gives nothing back for a body that was cut off, so a partial page cannot pass for a
  // whole one.
  EXPECT_EQ("", load(httpUrl("/chunked-cut"), &rc));
  EXPECT_EQ(9, rc);
  EXPECT_TRUE(saw("http read error, no chunk header"));
  EXPECT_EQ("", load(httpUrl("/short"), &rc));
  EXPECT_EQ(9, rc);
  EXPECT_TRUE(saw("download incomplete: " + httpUrl("/short") + " 50/100"));
  // Streaming has already handed the first 50 bytes to the caller when the end is missed, so the
  // failure shows only as -1 from the last read. Callers must not treat the received part as
  // complete.
  EXPECT_EQ(std::string(50, 's'), stream(httpUrl("/short"), &rc));
  EXPECT_EQ(-1, rc);
  EXPECT_EQ("hello", stream(httpUrl("/chunked-cut"), &rc));
  EXPECT_EQ(-1, rc);
}

TEST_F(HttpTest, SizesAreCheckedAgainstTheLimitBeforeTheBody) {
  int rc = 0;
  // The two big bodies have 120000 bytes against a limit of 100000. One declares no length and one
  // comes in chunks, so the limit must hold without a Content-Length as well.
  for (const char *path : {"/too-long.html", "/nolength-big", "/chunked-big"}) {
    EXPECT_EQ("", load(httpUrl(path), &rc, 100000)) << path;
    EXPECT_EQ(9, rc) << path;
    EXPECT_TRUE(saw("too large, cannot load: " + httpUrl(path))) << path;
  }
  // The declared length of this page is above the default page limit too.
  EXPECT_EQ("", load(httpUrl("/too-long.html"), &rc, kHtmlPageLimit));
  EXPECT_EQ(9, rc);
}

TEST_F(HttpTest, ResolveUrlOnTheBasePage) {
  // Each ../ removes one folder, and steps beyond the root are ignored: ../../../up.html from /x/
  // ends at /up.html. An empty link gives the base itself. Links that are already absolute are
  // refused with 9, and the result buffer is then empty.
  struct Case {
    const char *base;
    const char *link;
    int rc;
    const char *result;
  } cases[] = {
      {"http://h/x/y/a.html", "../b.html", 0, "http://h/x/b.html"},
      {"http://h/x/y/a.html", "../../b.html", 0, "http://h/b.html"},
      {"http://h/x/y/a.html", "/c.html", 0, "http://h/c.html"},
      {"http://h/x/y/a.html", "d/e.html", 0, "http://h/x/y/d/e.html"},
      {"http://h/x/a.html", "../../../up.html", 0, "http://h/up.html"},
      {"http://h:8080/a.html", "b.html", 0, "http://h:8080/b.html"},
      {"http://h", "b.html", 0, "http://h/b.html"},
      {"http://h/x/", "", 0, "http://h/x/"},
      {"http://h/a.html", "http://h/b.html", 9, ""},
      {"http://h/a.html", "https://h/b.html", 9, ""},
      {"nohost", "b.html", 9, ""},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.rc, client.resolveUrl(c.base, c.link)) << c.base << " " << c.link;
    EXPECT_STREQ(c.result, client.urlBuf) << c.base << " " << c.link;
  }
  // With the host and its slash this makes 292 characters, 2 more than the limit.
  std::string longLink(290, 'p');
  EXPECT_EQ(9, client.resolveUrl("http://h/a.html", longLink.c_str()));
  EXPECT_TRUE(saw("url overflow, longer than 290 characters: ppp"));
}

TEST_F(HttpTest, ParseUrlTakesHostPortAndPathOrRefusesWithOneLine) {
  // The path is stored without its leading slash and without the fragment, while the query stays
  // part of it.
  EXPECT_EQ(0, client.parseUrl("http://h.example:8080/a/b?q=1#top"));
  EXPECT_STREQ("h.example", client.host);
  EXPECT_EQ(8080, client.port);
  EXPECT_STREQ("a/b?q=1", client.path);
  EXPECT_EQ(0, client.parseUrl("http://h.example"));
  EXPECT_EQ(80, client.port);
  EXPECT_STREQ("", client.path);
  // A query may follow the host directly; its question mark then starts the path.
  EXPECT_EQ(0, client.parseUrl("http://h.example?x=1"));
  EXPECT_STREQ("?x=1", client.path);
  // The limit counts what follows the scheme: "h/" and 288 characters make exactly 290. One
  // character more is refused in the table below.
  EXPECT_EQ(0, client.parseUrl(("http://h/" + std::string(288, 'p')).c_str()));
  // The scheme is matched in lower case only. This refusal writes no message, as the count on the
  // next line shows.
  EXPECT_EQ(9, client.parseUrl("HTTP://h.example/"));
  EXPECT_EQ(0u, messages.count());
  // Ports must be plain digits from 1 to 65535. A message about a user name leaves that part out,
  // so no password gets into the log, and control characters are shown as question marks, which
  // keeps the message on one line.
  struct Case {
    std::string url;
    const char *message;
  } cases[] = {
      {"http://h:84016/x", "bad port in URL: http://h:84016/x"},
      {"http://h:-1/x", "bad port in URL: http://h:-1/x"},
      {"http://h:18480x/x", "bad port in URL: http://h:18480x/x"},
      {"http://h:0/x", "bad port in URL: http://h:0/x"},
      {"http://h:65536/x", "bad port in URL: http://h:65536/x"},
      {"http://h:/x", "bad port in URL: http://h:/x"},
      {"http://me:secret@h/x", "user names in URLs are not supported: http://h/x"},
      {"http://[::1]:80/x", "IPv6 addresses in URLs are not supported: http://[::1]:80/x"},
      {"http:///x", "no host in URL: http:///x"},
      {"http://h%2Fx/y", "bad host in URL: http://h%2Fx/y"},
      {"http://h/a\r\nX-Injected: 1", "control character in URL: http://h/a??X-Injected: 1"},
      {"http://h/" + std::string(289, 'p'), "url overflow, longer than 290 characters: http://h/ppp"},
  };
  for (const Case &c : cases) {
    // Cleared for each URL so that the count of one below belongs to this URL alone.
    messages.messages().clear();
    EXPECT_EQ(9, client.parseUrl(c.url.c_str())) << c.url;
    EXPECT_EQ(1u, messages.count()) << c.url;
    EXPECT_TRUE(saw(c.message)) << c.url << "\n" << allMessages();
  }
  EXPECT_EQ(0, client.parseUrl("http://h:65535/x"));
  EXPECT_EQ(65535, client.port);
}

// The examples of RFC 3986 (section 5.4) on its base, fragments dropped, and the forms a
// redirect takes.
TEST_F(HttpTest, RedirectTargetsResolveAsRfc3986Says) {
  const char *base = "http://a/b/c/d;p?q";
  // A scheme is written back in lower case, but the host keeps its capitals. Blanks and control
  // characters come out percent-encoded. The last literal is split after \x07 because the b and e
  // of "bell" are hex digits and would be read as part of the escape.
  struct Case {
    const char *reference;
    const char *target;
  } cases[] = {
      {"g:h", "g:h"},           {"g", "http://a/b/c/g"},        {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"}, {"/g", "http://a/g"},           {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"}, {"g?y", "http://a/b/c/g?y"}, {"#s", "http://a/b/c/d;p?q"},
      {"g#s", "http://a/b/c/g"}, {"g?y#s", "http://a/b/c/g?y"},   {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"}, {"", "http://a/b/c/d;p?q"},    {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},   {"..", "http://a/b/"},           {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},  {"../..", "http://a/"},          {"../../", "http://a/"},
      {"../../g", "http://a/g"}, {"../../../g", "http://a/g"},    {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},    {"/../g", "http://a/g"},         {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"}, {"g..", "http://a/b/c/g.."},     {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"}, {"./g/.", "http://a/b/c/g/"},   {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"}, {"g;x=1/./y", "http://a/b/c/g;x=1/y"}, {"g;x=1/../y", "http://a/b/c/y"},
      {"HTTP://A/x/../y", "http://A/y"}, {"/with blank\x07" "bell", "http://a/with%20blank%07bell"},
  };
  for (const Case &c : cases) {
    char target[kHttpUrlSize];
    EXPECT_EQ(0, resolveReference(base, c.reference, target, sizeof target)) << c.reference;
    EXPECT_STREQ(c.target, target) << c.reference;
  }
  // A target that does not fit is refused and not cut, since a shortened URL would name another
  // page.
  char small[20];
  EXPECT_EQ(9, resolveReference(base, "/a-target-longer-than-the-room", small, sizeof small));
}

// Thousands of URLs and references around good ones: nothing beyond its buffer, a URL taken
// is taken whole and names a host, a port and no control character, a target carries no blank.
TEST_F(HttpTest, RandomUrlsAreTakenWholeOrRefused) {
  std::mt19937 random(43);
  const std::string goods[] = {"http://h.example:8080/a/b?q=1#f", "http://127.0.0.1/x/../y", "ftp://h/d/f.txt",
                               "http://h/" + std::string(280, 'p')};
  const char alphabet[] = "/:@[]?#%. \r\n\t\x07-_a9";
  for (int round = 0; round < 20000; round++) {
    std::string url = goods[round % 4];
    for (int edits = 1 + random() % 3; edits > 0; edits--) {
      // The position may be one past the end, which is fine for an insert; erasing and overwriting
      // check for it first.
      size_t at = random() % (url.size() + 1);
      // Odd rounds use characters with a meaning in URLs and leave out the array's closing zero.
      // Even rounds use any byte from 1 to 255; a zero would end the C string early.
      char c = round % 2 ? alphabet[random() % (sizeof alphabet - 1)] : static_cast<char>(1 + random() % 255);
      switch (random() % 3) {
        case 0: url.insert(at, 1, c); break;
        case 1: if (at < url.size()) url.erase(at, 1); break;
        default: if (at < url.size()) url[at] = c;
      }
    }
    char parsed[kUrlPartSize], host[kUrlPartSize];
    int32_t port = 0;
    const char *path = nullptr;
    if (!splitUrl(url.c_str(), "http://", 80, parsed, host, &port, &path)) {
      EXPECT_EQ(url.substr(7), parsed) << url;
      EXPECT_LE(strlen(parsed), static_cast<size_t>(kUrlPartLimit)) << url;
      EXPECT_TRUE(host[0] && port >= 1 && port <= 65535) << url;
      // The path points into the parsed copy and may stand on its closing zero when the URL has no
      // path.
      EXPECT_TRUE(path >= parsed && path <= parsed + strlen(parsed)) << url;
      for (const char *c = parsed; *c; c++) EXPECT_FALSE(static_cast<unsigned char>(*c) < 0x20) << url;
    }
    char target[kHttpUrlSize];
    // Here the edited text is the reference and the base stays good, so a failure can come only
    // from the reference.
    if (!resolveReference(goods[0].c_str(), url.c_str(), target, sizeof target)) {
      EXPECT_LT(strlen(target), sizeof target) << url;
      // The cast keeps bytes from 0x80 up from turning negative and failing this test where char
      // is signed.
      for (const char *c = target; *c; c++) EXPECT_GT(static_cast<unsigned char>(*c), 0x20) << url;
    }
  }
  messages.messages().clear();
}

// Chunked answers fed from a socket of this process: thousands of random framings come back
// whole; damaged ones fail or give no more than came, and the good answer after each still
// reads whole on the same client.
TEST_F(HttpTest, RandomChunkedAnswersReadWholeOrFail) {
  Loopback pair;
  std::mt19937 random(43);
  std::string url = "http://127.0.0.1:" + std::to_string(pair.port()) + "/fuzz";
  HttpClient reader("http://fuzz");
  // Connects and reads the head directly, without sending a request, so the answer can be any
  // bytes the test likes. Closing at the end gives the next answer a new connection.
  auto readAnswer = [&](const std::string &wire, std::string *body) {
    EXPECT_EQ(0, reader.parseUrl(url.c_str()));
    EXPECT_EQ(0, reader.connect(reader.host, reader.port, &reader.conn));
    pair.answerNext(wire);
    Item item(url);
    int status = 0, rc = reader.readHeaders(&status, url.c_str(), item.coi);
    char buffer[97];
    // Reads ask for 1 to 97 bytes, so chunk borders fall before, inside and after a read.
    for (int got; !rc && (got = reader.readBody(buffer, 1 + random() % sizeof buffer)) != 0;) {
      if (got < 0) rc = -1;
      else body->append(buffer, got);
    }
    reader.close();
    return rc;
  };
  for (int round = 0; round < 300; round++) {
    // Round 7 and each fiftieth after it send 20000 bytes as one chunk; the others send up to 399
    // bytes in pieces of 1 to 50.
    std::string body(round % 50 == 7 ? 20000 : random() % 400, ' '), wire = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // The body may contain CR and LF itself, so only the chunk sizes can tell where a piece ends.
    for (char &c : body) c = static_cast<char>(random());
    for (size_t at = 0; at < body.size();) {
      size_t piece = round % 50 == 7 ? body.size() : 1 + random() % 50;
      if (piece > body.size() - at) piece = body.size() - at;
      char size[40];
      // Sizes are written in lower case hex or in capitals with two leading zeros: 26 becomes 1a
      // or 001A. About one chunk in three also gets an extension.
      snprintf(size, sizeof size, random() % 2 ? "%zx" : "00%zX", piece);
      wire += std::string(size) + (random() % 3 ? "" : " ;ext=1") + "\r\n" + body.substr(at, piece) + "\r\n";
      at += piece;
    }
    wire += "0\r\n\r\n";
    std::string got;
    EXPECT_EQ(0, readAnswer(wire, &got)) << round;
    EXPECT_EQ(body, got) << round;
    std::string damaged = wire;
    for (int edits = 1 + random() % 3; edits > 0; edits--) {
      size_t at = random() % damaged.size();
      if (random() % 2) damaged[at] = static_cast<char>(random());
      else damaged.erase(at, 1);
    }
    std::string partial;
    // The result is not checked, because a changed byte inside the body cannot be noticed and
    // reads as a success. What must hold is that no more bytes come out than went in.
    readAnswer(damaged, &partial);
    EXPECT_LE(partial.size(), damaged.size()) << round;
  }
  messages.messages().clear();
}

TEST_F(HttpTest, FailedConnectMarksTheClient) {
  TcpCore probe("probe");
  TcpCon *listener = nullptr;
  // Port 0 lets the system choose a free port, which getsockname then reads back. After closeAll
  // nobody listens there, so the connect is refused.
  ASSERT_EQ(0, probe.listen(0, &listener));
  sockaddr_in address;
  int length = sizeof address;
  getsockname(listener->sock, reinterpret_cast<sockaddr *>(&address), &length);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x";
  probe.closeAll();
  Item item(url);
  EXPECT_EQ(9, client.readHead(item->name(), item.coi));
  EXPECT_TRUE(saw("http connect failed: 127.0.0.1:" + std::to_string(ntohs(address.sin_port))));
  EXPECT_EQ(1, client.failed);
  size_t before = messages.count();
  // The URL would work, but the client has been marked as failed. It returns 9 at once without
  // trying again and without another message.
  EXPECT_EQ(9, client.readHead(httpUrl("/text.txt").c_str(), item.coi));
  EXPECT_EQ(before, messages.count());
}

TEST_F(HttpTest, SilentServerEndsAtTheLimitAndAtOnceOnAbort) {
  Item item(httpUrl("/silent"));
  setNetWaitSeconds(1);
  EXPECT_EQ(9, client.readHead(item->name(), item.coi));
  EXPECT_TRUE(saw(" within 1 s")) << allMessages();
  // With a wait of 600 s only the abort, sent after 300 ms, can end the request soon. If it went
  // unnoticed, the test would hang for ten minutes.
  setNetWaitSeconds(600);
  int rc = 0;
  {
    DelayedAbort escape(300);
    load(httpUrl("/silent"), &rc);
  }
  EXPECT_EQ(9, rc);
}

// The one measurement at the real wait: a server that sends its head one byte a second is
// given up at 30 s, not when it stops trickling after 70 s.
TEST_F(HttpTest, TrickledHeadIsGivenUpAtTheWaitLimit) {
  int rc = 0;
  int64_t start = GetTickCount64();
  // A byte arrives each second, so a limit that started anew with every byte would never be
  // reached. The wait has to cover the head as a whole.
  stream(httpUrl("/trickle-head"), &rc);
  int64_t elapsed = GetTickCount64() - start;
  EXPECT_EQ(9, rc);
  // The lower bound leaves half a second for the coarse tick counter; the upper one lies well
  // below the 70 s of the trickle.
  EXPECT_GE(elapsed, 29500);
  EXPECT_LT(elapsed, 40000);
  EXPECT_TRUE(saw("no complete answer from 127.0.0.1:" + std::to_string(serverPort("http")) + " within 30 s"))
      << allMessages();
}

}  // namespace
