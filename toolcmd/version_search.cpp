/*
 * Finds the first version record in an item's content and prints it. findVersion loads the
 * content, locates the start mark and has a bounded stretch parsed into a field map; printVersion
 * then writes either the number or the tab-separated line. Absent fields leave empty columns, so
 * column positions stay fixed.
 */
#include "toolcmd/version_search.h"

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/file_helpers.h"
#include "core/key_map.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"

static const char kRecordStart[] = "$version:";
static const int kRecordLimit = 290;

static int printVersion(Coi *item, StringMap &record) {
  if (gOptions.tool.versionNumberOnly) {
    const char *number = record.get("vernum", nullptr);
    if (!number) return printError("no version number found.") + 9;
    char text[64];
    // The limit of 40 leaves space in the 64 bytes for the fix.
    strcopy(text, number, 40);
    const char *fix = record.get("fix", "");
    // Number "1.2" and fix "3" give "1.2.3", and so does "1.2." with "3": the dot is added only if
    // missing.
    if (fix[0]) strcatf(text, sizeof text, "%s%s", text[0] && text[strlen(text) - 1] == '.' ? "" : ".", fix);
    printLines(gCommandChain, "%s\n", text);
    return 0;
  }
  const char *keys[] = {"name", "type", "os", "vernum", "fix", "title", "date", "info"};
  char line[4096];
  strcopy(line, item->name(), sizeof line);
  for (const char *key : keys) strcatf(line, sizeof line, "\t%s", record.get(key, ""));
  if (gCommandChain.collectText)
    gCommandChain.addText(line, "", 0);
  else
    printf("%s\n", line);
  return 0;
}

int findVersion(Coi *item) {
  char *content = nullptr;
  int64_t size = 0;
  if (item->loadContent(&content, &size) || !content) return printError("cannot get version from: %s", item->name()) + 9;
  ContentDropGuard release(item);
  // The search counts in int, so content beyond INT32_MAX bytes is not searched.
  int searched = size < INT32_MAX ? static_cast<int>(size) : INT32_MAX;
  const char *record = findBytes(kRecordStart, sizeof kRecordStart - 1, content, searched);
  if (!record) {
    if (gOptions.verbose) printWarning("no version found within: %s", item->name());
    return 1;
  }
  StringMap fields;
  int available = static_cast<int>(content + searched - record);
  // Parsing may not run past the content: a record 100 bytes before the end gets 100, not 290.
  if (parseVersionRecord(record, available < kRecordLimit ? available : kRecordLimit, &fields)) return -1;
  return printVersion(item, fields);
}
