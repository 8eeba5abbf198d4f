// The FTP client against Debian's pyftpdlib and the scripted FTP and kvt servers of the
// fixture (tests/net/net_servers.py).
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/coi.h"
#include "core/coi_table.h"
#include "core/options.h"
#include "net/ftp_client.h"
#include "tests/core/base_test_support.h"
#include "tests/net/net_test_support.h"

namespace {

using nettest::kvtText;
using nettest::Loopback;
using nettest::NetTest;
using nettest::serverPort;

// A client that logs out when the test ends.
struct Client : FtpClient {
  // The name given here is only a label for the client; the port of the scripted server is looked
  // up at login.
  Client() : FtpClient("ftp://127.0.0.1") {}
  ~Client() { logout(); }
  int loginTo(const char *server) { return login("127.0.0.1", serverPort(server)); }
};

// Keeps the order of the table, so a comparison with its result also checks the order in which the
// entries were listed.
std::vector<std::string> childNames(CoiTable &table) {
  std::vector<std::string> names;
  for (int i = 0; i < table.size(); i++) names.push_back(table.get(i, __LINE__)->name());
  return names;
}

// Runs a test against the fixture's servers. The kvt server writes the commands it gets to a log
// file, which lets a test compare what the client really sent and not only what it returned.
class FtpTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a missing server gives one
    // clear message instead of many failed logins.
    ASSERT_NE(0, serverPort("ftp")) << "the fixture's FTP servers are not running";
    // The log outlives a test, so it is removed first; otherwise kvtLog would also return the
    // commands of earlier tests.
    remove(logPath().c_str());
  }
  void TearDown() override {
    // These settings are global to the process. A test that changes the fast option, the bulk mode
    // or the password would otherwise change what later tests send.
    gOptions.fast = 0;
    setKvtBulkMode(0);
    setFtpPassword("pxk161@");
    NetTest::TearDown();
  }
  static std::string logPath() { return testTempPath("kvt.log"); }
  // The commands the kvt server got since the log was removed, one a line; the server logs a
  // verdict after the client sent it, so a log that should hold one is waited for.
  static std::string kvtLog(bool withVerdict = false) {
    std::string log = basetest::readFile(logPath());
    // Polls at most 100 times with 100 ms between, about 10 s. If no verdict comes, the log is
    // returned as it is and the caller's comparison fails.
    for (int i = 0; i < 100 && withVerdict && log.find("verdict") == std::string::npos; i++) {
      Sleep(100);
      log = basetest::readFile(logPath());
    }
    return log;
  }

  // A whole download in reads of the block size; rc gets the first failure (-1 for a read).
  static std::string download(FtpClient &client, const char *path, int blockSize, int *rc) {
    *rc = client.openFile(path, "rb");
    // Nothing was opened, so there is nothing to close. The result of openFile goes to the caller
    // unchanged.
    if (*rc) return "";
    std::string content;
    std::vector<char> buffer(blockSize);
    int got;
    while ((got = client.read(buffer.data(), blockSize)) > 0) content.append(buffer.data(), got);
    // The close runs after a failed read too, since it ends the transfer on the server's side. Its
    // result counts only if the reads went well: a read error is reported as -1 and hides it.
    int closed = client.closeFile();
    *rc = got < 0 ? -1 : closed;
    return content;
  }
};

TEST_F(FtpTest, GreetingDecidesTheKvtMode) {
  // The greeting alone decides: kvt 102 turns the mode on, kvt 99 is reported and leaves mode and
  // version at 0, and a server that says nothing of kvt leaves them at 0 silently. The login
  // succeeds in all three cases.
  struct Case {
    const char *server;
    int kvtMode;
    int version;
    const char *printed;
  } cases[] = {
      {"kvt", 1, 102, "> server speaks kvt 102. mget, mput enabled.\n"},
      // A multi-line greeting is one reply; its last line announces too old a version.
      {"odd", 0, 0, "> unexpected kvt info \". kvt 99 here\"\n"},
      {"ftp", 0, 0, ""},
  };
  for (const Case &c : cases) {
    Client client;
    // Declared after the client, the capture is destroyed before it, so the logout in the client's
    // destructor is no longer captured.
    basetest::OutputCapture out(stdout);
    EXPECT_EQ(0, client.loginTo(c.server)) << c.server << "\n" << allMessages();
    EXPECT_EQ(c.printed, out.text()) << c.server;
    EXPECT_EQ(c.kvtMode, client.kvtMode) << c.server;
    EXPECT_EQ(c.version, client.kvtVersion) << c.server;
    EXPECT_EQ(1, client.loggedIn) << c.server;
  }
  EXPECT_NE(std::string::npos, kvtLog().find("USER anonymous\nPASS pxk161@\nTYPE I\n"));
}

// A greeting, like every reply, must come whole within one wait and within its bounds.
TEST_F(FtpTest, GreetingsThatTrickleOrNeverEndAreRefused) {
  // Shortens the wait so that the trickling server is given up after about 2 s. The chatty one is
  // stopped by the size bounds.
  setNetWaitSeconds(2);
  struct Case {
    const char *server;
    const char *message;
  } cases[] = {
      {"trickle", "no complete answer from 127.0.0.1:"},
      {"chatty", "wrong server reply: longer than 65536 bytes or 1000 lines"},
  };
  for (const Case &c : cases) {
    Client client;
    EXPECT_EQ(9, client.loginTo(c.server)) << c.server;
    EXPECT_TRUE(saw(c.message)) << c.server << "\n" << allMessages();
    EXPECT_EQ(0, client.loggedIn) << c.server;
    // A refused greeting must leave no half-open session: the result is 9, the login flag stays 0
    // and the control pointer is null again.
    EXPECT_EQ(nullptr, client.control) << c.server;
  }
  EXPECT_TRUE(saw("ftp: wrong server hello: 127.0.0.1"));
}

TEST_F(FtpTest, LoginRefusalAndThePasswordSetting) {
  Client refused;
  EXPECT_EQ(9, refused.loginTo("deny"));
  EXPECT_TRUE(saw("ftp: login refused by the server: 530 Login incorrect."));
  EXPECT_EQ(0, refused.loggedIn);
  EXPECT_EQ(nullptr, refused.control);
  // The password is read at login, so it has to be set before loginTo; the server's log shows the
  // new one in the PASS command.
  setFtpPassword("someone@example");
  Client client;
  EXPECT_EQ(0, client.loginTo("kvt"));
  EXPECT_NE(std::string::npos, kvtLog().find("PASS someone@example\n"));
}

TEST_F(FtpTest, PassiveReplyNamingAnotherAddressIsRefused) {
  Client client;
  ASSERT_EQ(0, client.loginTo("odd"));
  TcpCon *data = nullptr;
  EXPECT_EQ(12, client.openPassive(&data));
  EXPECT_EQ(nullptr, data);
  EXPECT_TRUE(saw("set passive failed: data address 10.0.0.1 is not the server's"));
  CoiTable table;
  EXPECT_EQ(9, client.list("", &table, "ftp://odd/"));
  // The refusal was said once, with its reason.
  EXPECT_FALSE(saw("set passive failed, 12"));
  // After two refused attempts only the control connection is left in the count.
  EXPECT_EQ(1, client.connCount);
}

TEST_F(FtpTest, ListingLinesInUnixAndKvtForm) {
  // A result of 0 means one entry was added, 1 that the line was skipped. A t or b right after the
  // permissions tells text from binary; without it the binary mark stays unknown, shown here as
  // -1. Size 0 skips a file but not a folder, and blanks inside a name are kept.
  struct Case {
    const char *line;
    int rc;
    const char *name;
    int folder;
    int binary;  // -1: not known
    int64_t size;
  } cases[] = {
      {"-rw-r--r--   1 owner group  1234 Jan 05 12:00 two  blanks.txt", 0, "ftp://h/d/two  blanks.txt", 0, -1, 1234},
      {"-rw-r--r--t 1 u g 10 20240105120000 k.txt", 0, "ftp://h/d/k.txt", 0, 0, 10},
      {"-rw-r--r--b 1 u g 11 20240105120000 k.bin", 0, "ftp://h/d/k.bin", 0, 1, 11},
      {"drwxr-xr-x 1 o g 0 Jan 05 12:00 folder", 0, "ftp://h/d/folder", 1, -1, 0},
      // A name is taken as it is or skipped, never changed and then retrieved as another.
      {"-rw-r--r-- 1 o g 5 Jan 05 12:00 bell\x07name", 1, nullptr, 0, 0, 0},
      {"-rw-r--r-- 1 o g 5 Jan 05 12:00 tab\tname", 1, nullptr, 0, 0, 0},
      {"-rw-r--r-- 1 o g 12 Jan 05 12:00", 1, nullptr, 0, 0, 0},
      {"-rw-r--r-- 1 o g 0 Jan 05 12:00 zero.txt", 1, nullptr, 0, 0, 0},
      {"drwxr-xr-x 1 o g 0 Jan 05 12:00 ..", 1, nullptr, 0, 0, 0},
      {"-rw-r--r-- 1 o g 9 Jan 05 12:00 up/../x", 1, nullptr, 0, 0, 0},
      {"-rw-r--r-- 1 o g 9 Jan 05 12:00 c:x", 1, nullptr, 0, 0, 0},
  };
  for (const Case &c : cases) {
    CoiTable table;
    // Some skipped lines print a note to stdout, which is kept out of the test's own output here.
    basetest::OutputCapture quiet(stdout);
    EXPECT_EQ(c.rc, parseListingLine(c.line, &table, "ftp://h/d")) << c.line;
    quiet.text();
    if (!c.name) {
      EXPECT_EQ(0, table.size()) << c.line;
      continue;
    }
    ASSERT_EQ(1, table.size()) << c.line;
    Coi *child = table.get(0, __LINE__);
    EXPECT_STREQ(c.name, child->name());
    EXPECT_STREQ("ftp://h/d", child->root(false));
    EXPECT_EQ(c.folder, child->isDirFlag) << c.line;
    // The known bit matters as much as the value: without it, a binary field of 0 could not be
    // told from a file that is known to be text.
    EXPECT_EQ(c.binary >= 0, (child->known & kKnownBinary) != 0) << c.line;
    if (c.binary >= 0) {
      EXPECT_EQ(c.binary, child->binary) << c.line;
    }
    EXPECT_EQ(c.size, child->sizeBytes) << c.line;
  }
  EXPECT_TRUE(saw("wrong format: -rw-r--r-- 1 o g 12 Jan 05 12:00 - skipping"));
  EXPECT_TRUE(saw("unsafe name in listing, skipping: .."));
  EXPECT_TRUE(saw("control character in a name in listing, skipping: -rw-r--r-- 1 o g 5 Jan 05 12:00 bell?name"));
  CoiTable table;
  // The fields before the name take 32 characters, so the line has 32 + 258 = 290 and is refused.
  // Without its first character it has 289 and fits, and the name is still complete. The message
  // quotes just the first 199 characters.
  std::string longName = "-rw-r--r-- 1 o g 5 Jan 05 12:00 " + std::string(258, 'n');
  EXPECT_EQ(1, parseListingLine(longName.c_str(), &table, "ftp://h/"));
  EXPECT_TRUE(saw("line too long for the name field in listing, skipping: " + longName.substr(0, 199)));
  // The longest line that fits keeps its whole name.
  ASSERT_EQ(0, parseListingLine(longName.substr(1).c_str(), &table, "ftp://h/"));
  EXPECT_EQ("ftp://h/" + std::string(258, 'n'), table.get(0, __LINE__)->name());
  table.clear();
  ASSERT_EQ(0, parseListingLine("-rw-r--r--t 1 u g 10 20240105120000 k.txt", &table, "ftp://h/"));
  // The 14 digits are read as UTC: 2024-01-05 12:00:00 is 1704456000.
  EXPECT_EQ(1704456000, table.get(0, __LINE__)->modTime);
}

TEST_F(FtpTest, ZeroSizeFilesAreSkippedWithANote) {
  CoiTable table;
  basetest::OutputCapture out(stdout);
  EXPECT_EQ(1, parseListingLine("-rw-r--r-- 1 o g 0 Jan 05 12:00 zero.txt", &table, "ftp://h/"));
  // The note goes to stdout and not to the message log, hence the capture.
  EXPECT_EQ("] skip, size=0: zero.txt\n", out.text());
}

TEST_F(FtpTest, PlainServerListsAndRetrieves) {
  Client client;
  ASSERT_EQ(0, client.loginTo("ftp"));
  // The root is only put in front of the listed names; the listing itself is asked for with an
  // empty path on the open session.
  std::string root = "ftp://127.0.0.1:" + std::to_string(serverPort("ftp")) + "/";
  CoiTable table;
  ASSERT_EQ(0, client.list("", &table, root.c_str())) << allMessages();
  EXPECT_EQ((std::vector<std::string>{root + "pack.zip", root + "readme.txt", root + "sub", root + "two  blanks.txt"}),
            childNames(table));
  EXPECT_EQ(1, table.get(2, __LINE__)->isDirFlag);
  int rc = 0;
  // The file has 42 bytes, so blocks of 7 need at least six reads, and line ends fall inside
  // blocks. They must come back as CR LF, unchanged.
  EXPECT_EQ("ftp readme line one\r\nftp readme line two\r\n", download(client, "readme.txt", 7, &rc));
  EXPECT_EQ(0, rc);
  EXPECT_EQ("inside the sub folder\n", download(client, "sub/inner.txt", 1000, &rc));
  EXPECT_EQ(0, rc);
  // A file that cannot be retrieved must not end the session: the next download uses the same
  // login.
  download(client, "missing.txt", 1000, &rc);
  EXPECT_EQ(9, rc);
  EXPECT_TRUE(saw("ftp: cannot retrieve missing.txt: 550 "));
  EXPECT_EQ("a name with two blanks\n", download(client, "two  blanks.txt", 1000, &rc));
}

TEST_F(FtpTest, ListingThatArrivesInPiecesIsReadToItsEnd) {
  Client client;
  ASSERT_EQ(0, client.loginTo("slow"));
  CoiTable table;
  ASSERT_EQ(0, client.list("", &table, "ftp://slow/"));
  // The files count from 0, so file059 is the sixtieth and last. A listing that stopped at the
  // first pause would be shorter.
  ASSERT_EQ(60, table.size());
  EXPECT_STREQ("ftp://slow/file059.txt", table.get(59, __LINE__)->name());
}

TEST_F(FtpTest, KvtListingOnTheControlConnection) {
  Client client;
  ASSERT_EQ(0, client.loginTo("kvt"));
  CoiTable table;
  ASSERT_EQ(0, client.list("", &table, "ftp://kvt/"));
  EXPECT_EQ((std::vector<std::string>{"ftp://kvt/text.txt", "ftp://kvt/pack.zip", "ftp://kvt/name with  blanks.txt",
                                      "ftp://kvt/folder"}),
            childNames(table));
  // Here the server tells text from binary, so both values are known without opening a file.
  EXPECT_EQ(0, table.get(0, __LINE__)->binary);
  EXPECT_EQ(1, table.get(1, __LINE__)->binary);
  EXPECT_EQ(1, table.get(3, __LINE__)->isDirFlag);
  // The log shows that SLST was used, which answers on the control connection without a data
  // connection.
  EXPECT_NE(std::string::npos, kvtLog().find("SLST .\n"));
}

TEST_F(FtpTest, KvtBlockAndBulkDownloads) {
  // The text has 100000 bytes. In block mode the first SREAD asks for the caller's 10000 and the
  // second for the 90000 left; the fast option asks for all of it at once. Bulk mode replaces
  // open, reads, digest and close by a single SGET. All three end with the client's verdict.
  struct Case {
    int bulk;
    int fast;
    const char *commands;
  } cases[] = {
      {0, 0, "SOPEN text.txt\nSREAD 10000\nSREAD 90000\nSSUM\nSCLOSE\nverdict OK\n"},
      {0, 1, "SOPEN text.txt\nSREAD 100000\nSSUM\nSCLOSE\nverdict OK\n"},
      {1, 0, "SGET text.txt\nverdict OK\n"},
  };
  for (const Case &c : cases) {
    Client client;
    ASSERT_EQ(0, client.loginTo("kvt"));
    // Removed after the login, so the log starts with the first command of the download and can be
    // compared as a whole.
    remove(logPath().c_str());
    setKvtBulkMode(static_cast<uint8_t>(c.bulk));
    gOptions.fast = c.fast;
    int rc = 0;
    EXPECT_EQ(kvtText(), download(client, "text.txt", 10000, &rc)) << c.commands;
    EXPECT_EQ(0, rc) << c.commands << allMessages();
    EXPECT_EQ(c.commands, kvtLog(true));
  }
}

TEST_F(FtpTest, KvtDigestMismatchFailsTheDownload) {
  Client client;
  ASSERT_EQ(0, client.loginTo("kvt"));
  remove(logPath().c_str());
  int rc = 0;
  download(client, "corrupt.txt", 1000, &rc);
  // The bytes arrive without a read error; it is the close that compares the digests, returns 9
  // and sends the bad verdict.
  EXPECT_EQ(9, rc);
  EXPECT_TRUE(saw("md5 mismatch - transfered file corrupted (size=21)"));
  EXPECT_NE(std::string::npos, kvtLog(true).find("verdict EE\n"));
}

TEST_F(FtpTest, EarlyClosesKeepTheSessionInStep) {
  for (int bulk : {1, 0}) {
    Client client;
    ASSERT_EQ(0, client.loginTo("kvt"));
    remove(logPath().c_str());
    setKvtBulkMode(static_cast<uint8_t>(bulk));
    char buffer[10000];
    ASSERT_EQ(0, client.openFile("text.txt", "rb"));
    EXPECT_EQ(10000, client.read(buffer, sizeof buffer));
    // Two reads take 20000 of the 100000 bytes. In bulk mode the other 80000 are already on their
    // way and have to be dealt with at the close.
    EXPECT_EQ(10000, client.read(buffer, sizeof buffer));
    // Bytes left in a bulk download were never checked: that close is a failure.
    EXPECT_EQ(bulk ? 9 : 0, client.closeFile());
    std::string log = kvtLog(true);
    EXPECT_EQ(bulk ? "verdict EE" : "verdict OK", log.substr(log.find("verdict"), 10));
    int rc = 0;
    // The second download on the same connection is the real check: bytes left over from the first
    // would be taken for its reply.
    EXPECT_EQ(kvtText(), download(client, "text.txt", 30000, &rc));
    EXPECT_EQ(0, rc);
  }
  EXPECT_TRUE(saw("bulk transfer but 80000 remaining for: text.txt"));
}

TEST_F(FtpTest, KvtMetadataLimitsAndSkipReplies) {
  // Both answers are refused while the file is opened. The login flag drops to 0 as well, because
  // the bytes that would follow on the connection can no longer be placed.
  struct Case {
    const char *file;
    const char *message;
  } cases[] = {
      {"meta513.bin", "unsupported KVT protocol version"},
      {"huge.bin", "illegal length received, 500000001"},
  };
  for (const Case &c : cases) {
    Client client;
    ASSERT_EQ(0, client.loginTo("kvt"));
    EXPECT_EQ(9, client.openFile(c.file, "rb")) << c.file;
    EXPECT_TRUE(saw(c.message)) << c.file << "\n" << allMessages();
    EXPECT_EQ(0, client.loggedIn) << c.file;
  }
  Client client;
  ASSERT_EQ(0, client.loginTo("kvt"));
  int rc = 0;
  // A skip reply comes before the real content; the client has to pass over it and still deliver
  // the file.
  EXPECT_EQ("after a skip\n", download(client, "skip.txt", 1000, &rc));
  EXPECT_EQ(0, rc);
  EXPECT_EQ(9, client.openFile("text.txt", "wb"));
  EXPECT_TRUE(saw("cannot open ftp file, only read supported: text.txt"));
}

// Replies fed from a socket of this process: thousands of random replies of one or several
// lines are read whole and leave the session in step (the reply after each is read next);
// damaged ones give a code, 0 or -1, never more than a line holds.
TEST_F(FtpTest, RandomRepliesAreReadWholeAndInStep) {
  Loopback pair;
  // The fixed seed makes a failing round repeat exactly.
  std::mt19937 random(43);
  FtpClient reader("ftp://fuzz");
  // None of these may end a multi-line reply: a line without a code, one with another code, and
  // the right code followed by a hyphen or a letter instead of a blank.
  const char *middles[] = {" a line without a code", "999 another code and a blank", "%03d-the code and a hyphen", "",
                           "%03dX the code and no blank"};
  // Feeds one wire text to a new connection and reads two replies from it. The logout closes the
  // connection, so bytes left by a damaged text cannot reach the next round; the reply buffer can
  // still be read afterwards.
  auto readTwo = [&](const std::string &wire, int *second) {
    EXPECT_EQ(0, reader.connect("127.0.0.1", pair.port(), &reader.control));
    pair.answerNext(wire);
    int first = reader.readReply();
    *second = reader.readReply();
    reader.logout();
    return first;
  };
  for (int round = 0; round < 300; round++) {
    // Codes run from 100 to 599, the same range the damaged replies are held to below.
    int code = 100 + static_cast<int>(random() % 500);
    char line[100];
    std::string wire;
    // Two rounds in three start a multi-line reply with zero to four middle lines; the others send
    // a single line.
    if (random() % 3) {
      snprintf(line, sizeof line, "%03d-first line\r\n", code);
      wire = line;
      for (int n = static_cast<int>(random() % 5); n > 0; n--) {
        snprintf(line, sizeof line, middles[random() % 5], code);
        wire += std::string(line) + "\r\n";
      }
    }
    snprintf(line, sizeof line, "%03d last line\r\n", code);
    wire += std::string(line) + "200 the next reply\r\n";
    int second = 0;
    EXPECT_EQ(code, readTwo(wire, &second)) << wire;
    EXPECT_STREQ("200 the next reply", reader.reply) << wire;
    EXPECT_EQ(200, second) << wire;
    std::string damaged = wire;
    // Overwrites one to three bytes and keeps the length. A line end may vanish or appear, so the
    // second reply is not checked for these.
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; edits--) damaged[random() % damaged.size()] = static_cast<char>(random());
    int first = readTwo(damaged, &second);
    EXPECT_TRUE(first == -1 || first == 0 || (first >= 100 && first <= 599)) << first;
    EXPECT_LT(strlen(reader.reply), static_cast<size_t>(kFtpReplyRoom)) << damaged;
  }
  messages.messages().clear();
}

// A reply line longer than the reply buffer ends the session: its tail is never a reply.
TEST_F(FtpTest, ReplyLinesLongerThanTheBufferFail) {
  Client client;
  EXPECT_EQ(9, client.loginTo("longline"));
  // One message is expected and no second one about a wrong greeting, even though the overlong
  // line arrives as the greeting.
  EXPECT_EQ("ftp: reply line longer than 890 bytes from 127.0.0.1", messages.only());
  EXPECT_EQ(nullptr, client.control);
}

}  // namespace
