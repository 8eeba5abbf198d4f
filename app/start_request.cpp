#include "app/start_request.h"

#include <cstring>
#include <new>

#include "settings/config_table.h"
#include "store/load_callbacks.h"
#include "log/message_log.h"
#include "store/text_block.h"
#include "core/coi.h"
#include "core/content_cache.h"
#include "core/masks.h"
#include "core/strings.h"

namespace {

const int kFirstLineSize = 4097;

bool isHelpWord(const char *rest) {
  static const char *const words[] = {"-help", "-h", "-?", "/?", "/h", "/help"};
  for (const char *word : words)
    if (!strcmp(rest, word)) return true;
  return false;
}

void trimTrailingBlanks(char *text) {
  int length = static_cast<int>(strlen(text));
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) text[--length] = 0;
}

// A path keeps a drive root ("C:\") and at least its first character.
void trimTrailingSlashes(char *path) {
  if (isUrl(path)) return;
  int length = static_cast<int>(strlen(path));
  if (length == 3 && path[1] == ':') return;
  while (length > 1 && (path[length - 1] == '\\' || path[length - 1] == '/')) path[--length] = 0;
}

// The item of a single path: from the content cache, or made and put there. Answers it
// with one reference for the caller, or null after an allocation failure.
Coi *startItem(const char *token, char *rest, int size) {
  if (Coi *cached = gContentCache.get(token)) {
    if (isArchiveName(token) || isArchiveName(cached->name())) setArchiveLoading(1, 1);
    strcopy(rest, cached->name(), size < kStartRestMin ? size : kStartRestMin);
    return cached;
  }
  Coi *item = new (std::nothrow) Coi(token, nullptr);
  if (!item) {
    reportOutOfMemory(34722, 72);
    return nullptr;
  }
  if (isArchiveName(token)) setArchiveLoading(1, 1);
  item->incref("tw1");
  gContentCache.put(item->name(), item, "tw1", true);
  strcopy(rest, token, size);
  return item;
}

// A single file whose first line makes it a collection of its own (a snapfile, a cluster
// file or a colour text) is read as that collection; any other file loads through the set.
int singleFileKind(Coi *item) {
  char line[kFirstLineSize] = "";
  if (item->open("rb")) return kStartFileSet;
  item->readLine(line, sizeof line);
  item->close();
  if (isInterleavedAttrText(line)) {
    gColorTextMode = 1;
    return kStartCollection;
  }
  return isSnapfileHeader(line) ? kStartCollection : kStartFileSet;
}

}  // namespace

int countStartTokens(const char *rest, char *first, int firstSize) {
  int blanks = 0;
  bool quoted = false;
  const char *firstEnd = nullptr;
  for (const char *p = rest; *p; p++) {
    if (*p == '"') quoted = !quoted;
    if (*p != ' ' || quoted) continue;
    blanks++;
    if (!firstEnd) firstEnd = p;
  }
  int length = firstEnd ? static_cast<int>(firstEnd - rest) : static_cast<int>(strlen(rest));
  const char *start = rest;
  int total = static_cast<int>(strlen(rest));
  if (!firstEnd && total >= 2 && rest[0] == '"' && rest[total - 1] == '"') {
    start = rest + 1;
    length = total - 2;
  }
  strcopy(first, start, length + 1 < firstSize ? length + 1 : firstSize);
  return blanks + 1;
}

int decideStartRequest(char *rest, int size, StartRequest *request) {
  *request = StartRequest{};
  trimTrailingBlanks(rest);
  // A help word is no path: it asks for the help text and leaves the rest empty.
  if (isHelpWord(rest)) {
    request->help = 1;
    rest[0] = 0;
  }
  char token[kStartRestMin];
  request->tokens = countStartTokens(rest, token, sizeof token);
  bool path = token[0] && token[0] != '-';
  if (path) trimTrailingSlashes(token);
  request->loadKind = kStartNoLoad;
  if (path && request->tokens == 1) {
    Coi *item = startItem(token, rest, size);
    if (!item) return 9;
    if (item->isTravelDir()) {
      request->folderLoad = 1;
    } else {
      gConfigTable.setWorkspacePath(token, true);
      // A URL is not read before the first view exists: its download is the load's, on the
      // loader thread, where the user sees it and can stop it.
      if (isUrl(token)) {
        request->urlFile = 1;
      } else if (singleFileKind(item) == kStartCollection) {
        request->loadKind = kStartCollection;
        path = false;
      }
    }
    Coi::release(item);
  }
  if (startsWith(rest, "-dir") || !strcmp(rest, ".") || path || request->tokens > 1)
    request->loadKind = kStartFileSet;
  request->intro = request->loadKind == kStartNoLoad && !rest[0];
  return 0;
}
