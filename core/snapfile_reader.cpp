#include "core/snapfile_reader.h"

#include <cstring>

#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/snapfile_writer.h"
#include "core/strings.h"

uint8_t gSnapEntriesRemote = 0;

namespace {

const int kPrefixMax = 100;

// The file prefix of a collection and whether names stand on the prefix line itself.
struct SnapForm {
  char prefix[kPrefixMax];
  int length;
  bool nameOnPrefixLine;
};

// Without a prefix of its own a snapfile is read in the writer's form.
void readForm(const char *header, SnapForm *form) {
  if (!readCollectionPrefix(header, form->prefix, kPrefixMax, &form->nameOnPrefixLine))
    strcopy(form->prefix, kSnapPrefix, kPrefixMax);
  form->length = static_cast<int>(strlen(form->prefix));
}

bool endsInLineEnd(const char *text, int n) { return n > 0 && text[n - 1] == '\n'; }

int passLine(const char *text, int n, bool addLineEnd) {
  gSnapByteTotal += n;
  return snapLine(text, n, addLineEnd);
}

// The entry's start in the writer's form: a ":file:" header line with the entry's
// attributes, then the name line.
int passEntryStart(const SnapForm &form, char *line, int n) {
  const char *rest = line + form.length;
  if (!form.nameOnPrefixLine) {
    if (!strcmp(form.prefix, kSnapPrefix)) return passLine(line, n, !endsInLineEnd(line, n));
    char header[kSnapLineBuffer + 10];
    strcopy(header, kSnapPrefix, sizeof header);
    strcopy(header + kSnapPrefixLength, rest, sizeof header - kSnapPrefixLength);
    cutLineEnd(header);
    return passLine(header, 0, true);
  }
  char name[kSnapLineBuffer];
  strcopy(name, rest, sizeof name);
  cutLineEnd(name);
  trimRight(name);
  int rc = passLine(kSnapPrefix, 0, true);
  return rc ? rc : passLine(name, 0, true);
}

}  // namespace

int readSnapFile(Coi *item) {
  if (item->open("rb")) {
    printWarning("cannot read.25: %s%s\n", item->name(), item->errorText());
    return 0;
  }
  static char buffer[kSnapLineBuffer];
  SnapLineReader reader(item, buffer);
  // An archive entry of a download is named after its URL, and so counts as remote too.
  gSnapEntriesRemote = item->isNet();
  SnapForm form;
  readForm("", &form);
  bool inEntries = false, first = true, plain = false;
  int rc = 0;
  for (int n; !rc && (n = reader.next()) > 0; first = false) {
    gOptions.snapLineCount++;
    if (first) readForm(buffer, &form);
    // An empty prefix would make every line an entry: the file is its own one entry.
    if (first && form.length == 0) {
      printNote("snapfile without a line prefix, read as plain text: %s\n", item->name());
      plain = inEntries = true;
      rc = passLine(kSnapPrefix, 0, true);
      if (!rc) rc = passLine(item->name(), 0, true);
      if (rc) break;
    }
    if (!plain && !strncmp(buffer, form.prefix, form.length)) {
      inEntries = true;
      if (gSnapProgress.countFile()) rc |= reportSnapProgress(item, nullptr);
      rc |= passEntryStart(form, buffer, n);
      continue;
    }
    if (!inEntries) continue;
    if (needsSnapQuote(buffer)) {
      char quoted[kSnapLineBuffer + 1];
      quoted[0] = '\'';
      memcpy(quoted + 1, buffer, n + 1);
      rc = passLine(quoted, n + 1, !endsInLineEnd(buffer, n));
    } else {
      rc = passLine(buffer, n, !endsInLineEnd(buffer, n));
    }
  }
  if (plain && !rc) rc = passLine("", 0, true);
  item->close();
  gSnapEntriesRemote = 0;
  return rc;
}

bool readCollectionPrefix(const char *header, char *prefix, int capacity, bool *namesOnPrefixLine) {
  prefix[0] = 0;
  *namesOnPrefixLine = false;
  const char *value = nullptr;
  const char *suffix = "";
  if (startsWith(header, kSnapHeader)) {
    if ((value = strstr(header, ",lprefix="))) {
      value += 9;
    } else if ((value = strstr(header, ",prefix="))) {
      value += 8;
      *namesOnPrefixLine = true;
    }
  } else if (startsWith(header, kClusterHeader) && (value = strstr(header, ",prefix="))) {
    value += 8;
    suffix = "create ";
    *namesOnPrefixLine = true;
  }
  if (!value) return false;
  int n = static_cast<int>(strcspn(value, ",\r\n"));
  if (n > 90) n = 90;
  strcopy(prefix, value, n + 1 < capacity ? n + 1 : capacity);
  int used = static_cast<int>(strlen(prefix));
  strcopy(prefix + used, suffix, capacity - used);
  return true;
}
