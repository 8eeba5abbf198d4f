// An html page read as a folder: the pages and pictures it links to are its children.
#include <io.h>

#include <cstring>
#include <new>

#include "core/coi.h"
#include "core/coi_table.h"
#include "core/key_map.h"
#include "core/library_startup.h"
#include "core/masks.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "net/http_client.h"
#include "net/tcp_layer.h"
#include "net/network_items.h"
#include "net/url_parts.h"

namespace {

struct LinkForm {
  const char *tag;
  const char *attributes[3];  // searched in this order; a form without a quote ends at a blank
};

const LinkForm kLinkForms[] = {
    {"<a ", {" href=\"", " href='", " href="}},
    {"<img ", {" src=\"", " src='", nullptr}},
};

// The next link of the page from *cursor on, terminated in place, or null when the scan ends
// (at the end of the page, or at a link whose closing character is missing). The attribute
// is looked for within its own tag, so that a tag without it never takes a later tag's link.
char *nextLink(char **cursor, char *end) {
  for (char *p = *cursor; p < end; p++) {
    for (const LinkForm &form : kLinkForms) {
      if (strnicmpText(p, form.tag, static_cast<int>(strlen(form.tag)))) continue;
      char tag[kLineRoom + 1];
      int tagLength = static_cast<int>(strcspn(p, ">"));
      strcopy(tag, p, tagLength < kLineRoom ? tagLength + 1 : kLineRoom + 1);
      for (const char *attribute : form.attributes) {
        int at = -1;
        if (!attribute || !containsNoCase(tag, attribute, &at)) continue;
        char *start = p + at + strlen(attribute);
        char quote = attribute[strlen(attribute) - 1];
        // An unquoted value ends at a blank or at the end of its tag.
        char *close = quote == '=' ? start + strcspn(start, " \t\r\n>") : strchr(start, quote);
        if (!close || close >= end || !*close) {
          *cursor = end;
          return nullptr;
        }
        *close = 0;
        *cursor = close + 1;
        return start;
      }
      break;
    }
  }
  *cursor = end;
  return nullptr;
}

// Links the listing never follows: scripts, texts with a quote or blank, the parent
// folder, https (no TLS here).
bool isIgnoredLink(const char *link) {
  return startsWith(link, "javascript:") || strchr(link, '\'') || strchr(link, ' ') || startsWith(link, "../") ||
         startsWith(link, "https://");
}

// A child URL must not climb out of its folders or pass for an archive entry name; control
// characters are percent-encoded, so that none reaches a request or a name.
bool makeSafeUrl(const char *url, char *safe, int size) {
  if (strstr(url, "/../") || endsWith(url, "/..") || strchr(url, '\\')) return false;
  if (encodeUnsafeChars(url, safe, size) || strlen(safe) > kUrlPartLimit) return !refuseLongUrl(url);
  return true;
}

// The absolute URL of a link on the page into url, or false when the link is not listed.
bool linkTarget(HttpClient *client, const char *pageName, char *link, char *url, int size) {
  if (isIgnoredLink(link)) return false;
  if (char *fragment = strchr(link, '#')) *fragment = 0;
  const char *target = link;
  if (startsWith(link, "http://")) {
    int hostLength = 0;
    if (!sameWebHost(link, pageName, &hostLength)) {
      if (!gOptions.externalDomains) return false;
      if (static_cast<int>(strlen(link)) >= size) return !refuseLongUrl(link);
      strcopy(url, link, size);
      return true;
    }
    target = link + hostLength - 1;
  } else {
    const char *colon = strchr(link, ':');
    const char *slash = strchr(link, '/');
    if (colon && (!slash || colon < slash)) return false;
  }
  if (client->resolveUrl(pageName, target)) return false;
  strcopy(url, client->urlBuf, size);
  return true;
}

int addLinkChild(CoiTable *children, const char *url, const char *pageName) {
  Coi *child = new (std::nothrow) Coi(url, pageName);
  if (!child) return printError("out of memory: coi.ctr.1") + 9;
  struct __finddata64_t entry = {};
  child->setStatFromEntry(entry);
  int rc = children->add(child, -1);
  Coi::destroy(child);
  return rc;
}

}  // namespace

int Coi::readHtmlDir() {
  CoiData *record = data();
  if (!isHttp() || !record || record->getHttpClient(name())) return 9;
  HttpClient *client = record->httpClient;
  char *page = nullptr;
  int64_t size = 0;
  if (client->loadWhole(name(), kHtmlPageLimit, &page, &size)) {
    releasehttp(record);
    return printNetError("cannot open dir: %s", name()) + 9;
  }
  MemFreeGuard freePage(page);
  CoiTable *children = record->children();
  int rc = children ? 0 : 9;
  char *cursor = page, *end = page + size;
  while (!rc) {
    char *link = nextLink(&cursor, end);
    if (!link) break;
    char url[kHttpUrlSize], safe[kHttpUrlSize];
    if (!linkTarget(client, name(), link, url, sizeof url) || !makeSafeUrl(url, safe, sizeof safe)) continue;
    // A URL listed once, on this page or another, is not listed again.
    if (gVisitedUrls.has(safe)) continue;
    gVisitedUrls.put(safe, nullptr);
    rc = addLinkChild(children, safe, name());
  }
  record->childCursor = 0;
  releasehttp(record);
  return rc;
}
