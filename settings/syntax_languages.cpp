/*
 * Turns "<Language" blocks of the configuration into Language objects and finds their keywords in
 * text. A block is parsed in the table's shared work space, so one block at a time: readHeader
 * fills the attribute values, newLanguage copies them to the heap, and readBody adds the keywords.
 * A language enters the table only when those steps report no error. Lookup goes the other way:
 * languageForText picks a language by file extension, then keywordAt searches its sorted keywords.
 * That search needs the very order addKeyword inserts by, so both go through compareKeyword.
 */
#include "settings/syntax_languages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "log/message_log.h"
#include "store/text_block.h"
#include "core/strings.h"
#include "store/syntax_type.h"

const SyntaxColorRow gSyntaxColorTable[kSyntaxColors] = {
    {"shl-keys1", 1, 0x0000D0},   {"shl-keys2", 2, 0x0000D0},   {"shl-keys3", 3, 0x0000D0},
    {"shl-keys4", 4, 0x0000D0},   {"shl-keys5", 5, 0x0000D0},   {"shl-keys6", 6, 0xF06000},
    {"shl-remarks", 7, 0x008060}, {"shl-strings", 8, 0x707070}, {"group-match", 9, 0xCCFFCC},
    {"group-miss", 10, 0xFFCCCC}};

namespace {

// Keywords without case fold ASCII letters only, so the order of a sorted list never depends
// on the code page in use.
inline unsigned char foldAscii(char c) {
  return (unsigned char)(c >= 'A' && c <= 'Z' ? c + 32 : c);
}

// Unsigned values put bytes above 127 after ASCII, whether or not plain char is signed.
inline unsigned char keyChar(char c, bool nocase) { return nocase ? foldAscii(c) : (unsigned char)c; }

// Orders a keyword against text[0, length) as the sorted list does (a start sorts before the
// longer text); common receives the length of their equal start.
int compareKeyword(const char *keyword, const char *text, int length, bool nocase, int *common) {
  int i = 0;
  for (; i < length && keyword[i]; i++) {
    int difference = keyChar(keyword[i], nocase) - keyChar(text[i], nocase);
    if (difference) {
      *common = i;
      return difference;
    }
  }
  *common = i;
  // One of the two has ended: "int" against "in" gives 1, "in" against "int" gives -1, and 0 means
  // both ended together.
  return keyword[i] ? 1 : (i < length ? -1 : 0);
}

// The last keyword not above text[0, length), or -1.
int lastKeywordNotAbove(const Language *language, const char *text, int length) {
  // Entries below lo are not above the text, entries from hi on are above it. With "do", "double",
  // "if" and the text "dot", "double" sets hi to 1, "do" sets lo to 1, and the result is index 0.
  int lo = 0, hi = language->keywords.count, common;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (compareKeyword(language->keywords.items[mid], text, length, language->nocase, &common) <= 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo - 1;
}

char *copyText(const char *text) { return strndup(text, (int)strlen(text)); }

}  // namespace

// The pointers start as null, so a language that newLanguage could fill only in part can be
// deleted too.
Language::~Language() {
  free(name);
  free(extensions);
  free(commentLine);
  free(commentStart);
  free(commentEnd);
}

int Language::addKeyword(const char *token, int group) {
  // Only a token that is one of these entities as a whole is translated.
  if (!strcmp(token, "&amp;")) token = "&";
  if (!strcmp(token, "&lt;")) token = "<";
  if (!strcmp(token, "&gt;")) token = ">";
  int length = (int)strlen(token), common;
  // The first entry not below the token.
  int lo = 0, hi = keywords.count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (compareKeyword(keywords.items[mid], token, length, nocase, &common) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Groups run from 1 to 6, so the bits are 2 to 64 and bit 0 stays unused.
  int32_t bit = 1 << group;
  // A word listed in several groups keeps one entry with all its bits: keys1 and keys3 give 2 | 8
  // = 10. Without case, the spelling added first stays.
  if (lo < keywords.count && !compareKeyword(keywords.items[lo], token, length, nocase, &common))
    return classes.updateEntry(classes.values[lo] | bit, lo);
  if (keywords.insert(token, lo)) return 9;
  // Keywords and classes are parallel by index. If the second insert fails, the first is undone,
  // or the later words would get their neighbours' groups.
  if (classes.insert(bit, lo)) {
    keywords.remove(lo);
    return 9;
  }
  // keywordAt looks no further than this into a text, so it must never be less than the longest
  // keyword.
  if (length > longest) longest = length;
  return 0;
}

int Language::addKeywordList(const char *text, int length, int group) {
  char token[kAttributeValueSize];
  const char *end = text + length;
  for (const char *p = text; p < end;) {
    while (p < end && strchr(" \t\r\n", *p)) p++;
    const char *start = p;
    while (p < end && !strchr(" \t\r\n", *p)) p++;
    // Reached when white space ends the list; p is then at the end and the loop stops.
    if (p == start) continue;
    copyBounded(start, (int)(p - start), token, sizeof token);
    if (addKeyword(token, group)) return 9;
  }
  return 0;
}

// Zeroing is enough because the members are plain numbers, characters and pointers. The languages
// are not freed here; a filled table needs clear().
void LanguageTable::init() { memset(static_cast<void *>(this), 0, sizeof *this); }

// Pointers that languageForText returned are invalid after this.
void LanguageTable::clear() {
  for (int i = 0; i < count; i++) delete languages[i];
  init();
}

int LanguageTable::parseAttribute(char **cursor, char *nameBuffer, char *valueBuffer) {
  char *p = *cursor;
  // Stopping at '>' as well keeps the end of a tag from being read as an attribute. The name is
  // taken up to the '=' with any blank before it, so commentLine ="//" fails the later name check
  // with code 14.
  char *equals = p + strcspn(p, "=>");
  if (*equals != '=') return 1;
  if (copyBounded(p, (int)(equals - p), nameBuffer, kAttributeNameSize)) return 1;
  // The value ends at the next quote, so it may contain '>', as in commentEnd="-->", but no quote.
  // The caller's cursor moves only on success, which leaves it at the faulty attribute for the
  // error position.
  char *open = strchr(equals, '"');
  char *close = open ? strchr(open + 1, '"') : nullptr;
  if (!close) return 1;
  if (copyBounded(open + 1, (int)(close - open - 1), valueBuffer, kAttributeValueSize)) return 1;
  *cursor = skipWhite(close + 1);
  return 0;
}

namespace {

// An attribute after the name: the text that announces it, its exact name, the codes for a
// value that cannot be parsed and for a longer name, and its slot.
struct AttributeRule {
  const char *begins;
  const char *name;
  int parseError;
  int nameError;
  LanguageAttribute slot;
};

// "ext=" includes the equals sign so that it does not also catch "extends". The other starts have
// none, so a longer name such as commentLines is still recognised and reported with its own code,
// 14.
const AttributeRule kAttributeRules[] = {
    {"ext=", "ext", 11, 12, kAttrExt},
    {"commentLine", "commentLine", 13, 14, kAttrCommentLine},
    {"commentStart", "commentStart", 20, 21, kAttrCommentStart},
    {"commentEnd", "commentEnd", 22, 23, kAttrCommentEnd},
    {"extends", "extends", 24, 25, kAttrExtends},
    {"opt", "opt", 27, 28, kAttrOpt}};

const AttributeRule *attributeRuleAt(const char *cursor) {
  for (const AttributeRule &rule : kAttributeRules)
    if (startsWith(cursor, rule.begins)) return &rule;
  return nullptr;
}

// The group of a Keywords name, by the first of these words it contains; 0 for none.
int keywordGroupOf(const char *name) {
  // The order matters because the test is for a contained word: "instre1" must come before
  // "instre", which takes the remaining names of that kind. So "instre2" gives 3, but "instre7"
  // gives 5.
  static const struct {
    const char *word;
    int group;
  } kGroups[] = {{"keys1", 1}, {"keys2", 2},   {"keys3", 3},   {"keys4", 4}, {"keys5", 5},  {"keys6", 6},
                 {"instre1", 1}, {"type1", 2}, {"instre2", 3}, {"type2", 4}, {"instre", 5}, {"type", 6}};
  for (const auto &entry : kGroups)
    if (strstr(name, entry.word)) return entry.group;
  return 0;
}

// A non-empty value other than the one supported is refused with two messages.
int checkSupported(const char *attribute, const char *value, const char *supported, uint8_t *flag, int error) {
  // An empty value counts as not given: no message, and the flag stays as it was.
  if (!value[0]) return 0;
  if (strcmp(value, supported)) {
    logError(0, "unsupported: %s=\"%s\"", attribute, value);
    logMessage("[note] only %s=\"%s\" is supported.", attribute, supported);
    return error;
  }
  *flag = 1;
  return 0;
}

// State of one block while it is parsed. The cursor is a working copy, so the caller's cursor
// stays put on an error; fail() passes the place of the error back through errorPosition, which
// points into the parsed text.
struct BlockParse {
  LanguageTable *table;
  char *block;  // where "<Language" begins
  char *cursor;
  const char **errorPosition;
  uint8_t markup, nocase;

  int fail(int code, const char *at = nullptr) {
    *errorPosition = at ? at : cursor;
    return code;
  }

  int readHeader();
  Language *newLanguage();
  int readBody(Language *language);
};

// The attributes up to the closing '>' and the white space behind it.
int BlockParse::readHeader() {
  // Only the given marks are cleared; the values still hold the previous block's text and count
  // only where the mark is set.
  memset(table->given, 0, sizeof table->given);
  cursor = skipWhite(skipToWhite(block));
  char *attribute = cursor;
  if (LanguageTable::parseAttribute(&cursor, table->attributeName, table->values[kAttrName])) return fail(2);
  // The name must come first; the attributes after it may come in any order.
  if (strcmp(table->attributeName, "name")) return fail(10, attribute);
  markup = nocase = 0;
  while (const AttributeRule *rule = attributeRuleAt(attribute = cursor)) {
    char *value = table->values[rule->slot];
    if (LanguageTable::parseAttribute(&cursor, table->attributeName, value)) return fail(rule->parseError);
    if (strcmp(table->attributeName, rule->name)) return fail(rule->nameError, attribute);
    table->given[rule->slot] = 1;
    int refused = rule->slot == kAttrExtends ? checkSupported("extends", value, "xml", &markup, 26)
                  : rule->slot == kAttrOpt   ? checkSupported("opt", value, "nocase", &nocase, 29)
                                             : 0;
    if (refused) return fail(refused, attribute);
  }
  // An unknown attribute also ends the loop above and is reported here.
  if (*cursor != '>') return fail(30);
  cursor = skipWhite(cursor + 1);
  return 0;
}

Language *BlockParse::newLanguage() {
  Language *language = new (std::nothrow) Language;
  if (!language) return nullptr;
  auto given = [this](LanguageAttribute slot) { return table->given[slot] ? table->values[slot] : ""; };
  char extensions[kAttributeValueSize + 2];
  // The blanks let languageForText search for whole extensions: "c cpp" becomes " c cpp ", where "
  // c " matches only the first. This value is read without its given mark because
  // parseLanguageBlock has already checked it.
  snprintf(extensions, sizeof extensions, " %s ", table->values[kAttrExt]);
  changeCase(extensions, 2);
  language->name = copyText(table->values[kAttrName]);
  language->extensions = copyText(extensions);
  language->commentLine = copyText(given(kAttrCommentLine));
  language->commentStart = copyText(given(kAttrCommentStart));
  language->commentEnd = copyText(given(kAttrCommentEnd));
  language->markup = markup;
  language->nocase = nocase;
  if (!language->name || !language->extensions || !language->commentLine || !language->commentStart ||
      !language->commentEnd) {
    delete language;
    return nullptr;
  }
  return language;
}

// The Keywords groups up to "</Language>"; 0 or an error code.
int BlockParse::readBody(Language *language) {
  for (;;) {
    if (startsWith(cursor, "</Language>")) return 0;
    if (!startsWith(cursor, "<Keywords")) return fail(31);
    cursor = skipWhite(skipToWhite(cursor));
    char *attribute = cursor;
    if (LanguageTable::parseAttribute(&cursor, table->attributeName, table->groupName)) return fail(32);
    if (strcmp(table->attributeName, "name")) return fail(33, attribute);
    // An empty group is passed over before its name is looked up, so an unknown name gives no
    // message here.
    if (startsWith(cursor, "/>")) {
      cursor = skipWhite(cursor + 2);
      continue;
    }
    if (*cursor != '>') return fail(34);
    char *words = skipWhite(cursor + 1);
    char *close = strstr(words, "</Keywords>");
    if (!close) return fail(35);
    int group = keywordGroupOf(table->groupName);
    // An unknown group is logged but is no error: the language is kept with the groups read so
    // far, and the rest of the block is not read.
    if (!group) {
      logError(0, "unknown key group id: %s", table->groupName);
      logMessage("[error] within: %.50s", block);
      return 0;
    }
    if (language->addKeywordList(words, (int)(close - words), group))
      return fail(reportOutOfMemory(8330, -1) + 9);
    cursor = skipWhite(skipToWhite(close));
  }
}

}  // namespace

int parseLanguageBlock(LanguageTable *table, char **cursor, const char **errorPosition) {
  BlockParse parse = {table, strstr(*cursor, "<Language"), *cursor, errorPosition, 0, 0};
  if (!parse.block) return parse.fail(1);
  if (int error = parse.readHeader()) return error;
  // The caller cut the text behind this block, so its terminator is the block's end, wherever
  // parsing stopped.
  char *end = parse.block + strlen(parse.block);
  const char *name = table->values[kAttrName];
  // Without an extension no text could select the language, so it is skipped before its body is
  // read.
  if (!table->given[kAttrExt] || !table->values[kAttrExt][0]) {
    logMessage("[note] %s ext= parameter, skipping language \"%s\".", table->given[kAttrExt] ? "empty" : "missing",
               name);
    *cursor = end;
    return 0;
  }
  if (table->count >= kLanguageSlots) {
    logError(0, "too many languages, at most %d: skipping language \"%s\"", kLanguageSlots, name);
    *cursor = end;
    return 0;
  }
  Language *language = parse.newLanguage();
  if (!language) return parse.fail(reportOutOfMemory(8330, sizeof(Language)) + 9);
  if (int error = parse.readBody(language)) {
    delete language;
    return error;
  }
  if (gVerbose.trace) logMessage("[blue] lang=%s nkeys=%ld", language->name, (long)language->keywords.count);
  // From here the table owns the language, and clear() deletes it.
  table->languages[table->count++] = language;
  *cursor = end;
  return 0;
}

int keywordAt(const Language *language, const char *text, int32_t *classes) {
  if (!language->keywords.count) return 0;
  const bool nocase = language->nocase;
  int limit = (int)strnlen(text, language->longest);
  // Every keyword that the text begins with sorts at or before the last one not above the
  // text; when that one is no such keyword, the others lie within its common start with the
  // text, and when it fails its boundary, they are shorter than it.
  while (limit > 0) {
    // With the keywords "do" and "double", the text "doubt" first finds "double", which shares 4
    // characters, so the limit drops to 4. "doub" then finds "do", but 'u' follows it and there is
    // no word boundary, so the limit drops to 1. No keyword is at or below "d", and the result is
    // 0. Each round lowers the limit, so the loop ends.
    int at = lastKeywordNotAbove(language, text, limit);
    if (at < 0) return 0;
    const char *keyword = language->keywords.items[at];
    int common;
    compareKeyword(keyword, text, limit, nocase, &common);
    int length = (int)strlen(keyword);
    if (common < length) {
      limit = common;
      continue;
    }
    // The keyword lies wholly within the text, so text[length] is at most the terminator.
    if (!isSyntaxWordChar(keyword[length - 1]) || !isSyntaxWordChar(text[length])) {
      *classes = language->classes.values[at];
      return length;
    }
    limit = length - 1;
  }
  return 0;
}

int keywordClassLetter(const Language *language, const char *text, char *code) {
  static const struct {
    int group;
    char code;
  } kRanks[] = {{6, kLanguageKeys6}, {5, kLanguageKeys5}, {1, kLanguageKeys1},
                {2, kLanguageKeys2}, {3, kLanguageKeys3}, {4, kLanguageKeys4}};
  // Starting at zero leaves the code untouched when no keyword matches.
  int32_t classes = 0;
  int length = keywordAt(language, text, &classes);
  // The first rank with its bit set wins: a word in keys1 and keys6 has the bits 2 | 64 and gets
  // the code of keys6.
  for (const auto &rank : kRanks)
    if (classes & (1 << rank.group)) {
      *code = rank.code;
      break;
    }
  return length;
}

const Language *languageForText(const LanguageTable *table, TextBlock *block) {
  const char *name = block->name();
  const char *dot = name ? strrchr(name, '.') : nullptr;
  if (!dot || !dot[1]) return nullptr;
  // Holds two blanks, at most 30 characters of the extension and the terminator.
  char pattern[34];
  snprintf(pattern, sizeof pattern, " %.30s ", dot + 1);
  changeCase(pattern, 2);
  // The cached index is only a hint. It is checked against the extension again, since the block's
  // name or the table may have changed.
  int cached = block->languageCache;
  if (cached >= 0 && cached < table->count) {
    if (strstr(table->languages[cached]->extensions, pattern)) return table->languages[cached];
    if (gVerbose.trace) logMessage("tlre %ld %s", (long)cached, pattern);
  }
  block->languageCache = -1;
  // When several languages list the extension, the one added first wins.
  for (int i = 0; i < table->count; i++) {
    if (!strstr(table->languages[i]->extensions, pattern)) continue;
    block->languageCache = i;
    if (gVerbose.trace) logMessage("ext%slang %s", pattern, table->languages[i]->name);
    return table->languages[i];
  }
  return nullptr;
}

int copyBounded(const char *source, int length, char *destination, int size) {
  // The source needs no terminator at length, so slices of the parsed text can be passed directly.
  int n = length < size - 1 ? length : size - 1;
  memcpy(destination, source, n);
  destination[n] = 0;
  return length > size - 1 ? 3 : 0;
}

void logTextSnippet(const char *text, const char *prefix) {
  char snippet[81];
  int n = 0;
  for (const char *p = text; *p && n < 80; p++) {
    char c = (*p == '\t' || *p == '\r' || *p == '\n') ? ' ' : *p;
    // A run of white space becomes one blank, also at the start. Dropped characters do not count
    // towards the 80.
    if (c == ' ' && n && snippet[n - 1] == ' ') continue;
    snippet[n++] = c;
  }
  snippet[n] = 0;
  logMessage("%s%.40s", prefix, snippet);
}
