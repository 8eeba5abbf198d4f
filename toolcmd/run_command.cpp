// Names go into commands in double quotes (or into the template's own quotes as they stand),
// and a name holding a character the command processor could read as its own syntax is
// refused: no file name can change what a command does.
#include "toolcmd/run_command.h"

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/file_helpers.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/status_line.h"
#include "core/strings.h"
#include "core/tables.h"
#include "core/temp_files.h"
#include "toolcmd/codecs.h"
#include "toolcmd/tool_output.h"
#include "toolcmd/tool_probes.h"

namespace {

// Size of each command and value buffer here; the out buffer passed to expandTokens must be this
// large too, since it is written up to this bound without a size of its own.
const int kCommandSize = 4096;
const int kCommandLimit = 4076;
const int kQuotedColumn = 4;  // columns 4 to 6 of a kind hold its quoted words

// A row's index is its token kind, so the rows must keep the order of the enum. The column matters
// only from 4 on, where the word asks for quotes. "purefile" stands in the file row and keeps
// blanks, while "pure_file" has its own row, whose value gets underscores.
const char *const kTokenWords[8][7] = {
    {"path", "", "purepath", "ppath", "quotpath", "qpath", ""},
    {"file", "", "purefile", "pfile", "quotfile", "qfile", ""},
    {"", "", "pure_file", "p_file", "quot_file", "q_file", ""},
    {"relfile", "rfile", "purerelfile", "prfile", "quotrelfile", "qrfile", "qrelfile"},
    {"base", "", "purebase", "pbase", "quotbase", "qbase", ""},
    {"ext", "", "pureext", "pext", "quotext", "qext", ""},
    {"since", "", "puresince", "psince", "quotsince", "qsince", ""},
    {"text", "", "", "", "quottext", "qtext", ""}};

// Where the token values come from: an item's names, or for the folder form of the run
// command a folder name that serves the path and text tokens only.
struct TokenSource {
  // Either item or folder is set and the other is null; tokenValue looks at folder first and reads
  // the item only without one.
  Coi *item;
  const char *folder;
  bool command;  // every name in quotes, unusable names refused
};

// The part after the last backslash or colon, so "C:a.txt" gives "a.txt"; a forward slash does not
// separate.
const char *lastPart(const char *name) {
  const char *part = name;
  for (const char *c = name; *c; c++)
    if (*c == '\\' || *c == ':') part = c + 1;
  return part;
}

// The value of a token kind for a file name, into value.
void fileTokenValue(int kind, const char *name, char *value, int size) {
  const char *part = lastPart(name);
  const char *dot = strrchr(part, '.');
  // A dot that opens the name starts no extension: ".profile" has the base ".profile" and no
  // extension, while "a.tar.gz" splits into "a.tar" and "gz".
  bool hasExtension = dot && dot != part;
  switch (kind) {
    case kTokenPath: {
      // The size passed to strcopy cuts the name before its last backslash: for "src\a.txt" the
      // backslash is at 3, so a size of 4 leaves "src". A name without a backslash gives ".".
      const char *slash = strrchr(name, '\\');
      if (slash)
        strcopy(value, name, static_cast<int>(slash - name) + 1 < size ? static_cast<int>(slash - name) + 1 : size);
      else
        strcopy(value, ".", size);
      return;
    }
    case kTokenPureFile:
      strcopy(value, name, size);
      for (char *c = value; *c; c++)
        if (*c == ' ') *c = '_';
      return;
    case kTokenRelFile: strcopy(value, part, size); return;
    case kTokenBase:
      strcopy(value, part, hasExtension && dot - part + 1 < size ? static_cast<int>(dot - part) + 1 : size);
      return;
    case kTokenExt: strcopy(value, hasExtension ? dot + 1 : "", size); return;
    default: strcopy(value, name, size); return;
  }
}

const char *tokenName(Coi *item) {
  const char *name = skipDotBackslash(item->name());
  // With relative names on, the name relative to the root wins, but a null one falls back to the
  // item's own name.
  if (gOptions.relativeNames) {
    const char *relative = item->rootRelName();
    if (relative) name = relative;
  }
  return name;
}

bool holdsQuote(const char *text) {
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; c++)
    if (isQuoteChar(*c)) return true;
  return false;
}

// Quotes, the command processor's operators, escapes and variable marks, and control characters.
bool usableInCommand(const char *name) {
  // Read as unsigned, so that bytes above 127 do not come out negative and count as control
  // characters. Blanks pass, because the command form puts the value between quotes.
  for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; c++)
    if (*c < 32 || *c == 127) return false;
  return !holdsQuote(name) && !strpbrk(name, "%&|<>^!");
}

int refuseName(const char *name) {
  return printError("name holds a quote or a character of the command processor, skipped: %s\n", name) + 9;
}

// Whether the place lies inside a pair of double quotes of the text before it.
bool insideQuotes(const char *text, const char *at) {
  // Each double quote before the place flips the state, including quotes that expandTokens
  // inserted for earlier tokens; single quotes do not count.
  bool inside = false;
  for (const char *c = text; c < at; c++)
    if (*c == '"') inside = !inside;
  return inside;
}

// The value of the token into value; 1 when the token stays as it is, 9 on failure.
int tokenValue(const TokenSource &source, int kind, char *value, int size) {
  if (source.folder) {
    // A folder has no file name parts, so the other tokens stay in the text and count as not
    // replaced.
    if (kind != kTokenPath && kind != kTokenText) return 1;
    strcopy(value, source.folder, size);
  } else if (kind == kTokenSince) {
    const char *reference = source.item->ref(false);
    if (!reference || !reference[0]) {
      printError("missing reference name, cannot replace \"since\" token.\n");
      printNote("-sincedir/add/diff may not have been specified before.\n");
      printNote("a previous command may not support passing -since names.\n");
      return 9;
    }
    strcopy(value, reference, size);
  } else {
    fileTokenValue(kind, tokenName(source.item), value, size);
  }
  // The finished value is checked, not the full name: for "a&b\c.txt" the base token yields "c"
  // and passes, while the path token yields "a&b" and is refused.
  if (source.command && !usableInCommand(value)) return refuseName(value);
  return 0;
}

// Counts names with blanks or forward slashes and collects hint bits: 1 for a blank in a name
// whose expanded text has no quote at all, 2 for a forward slash.
void countNameHints(const char *name, const char *expanded) {
  if (strchr(name, ' ')) {
    gOptions.tool.blankNames++;
    if (!holdsQuote(expanded)) gOptions.tool.nameHints |= 1;
  }
  if (strchr(name, '/')) {
    gOptions.tool.slashNames++;
    gOptions.tool.nameHints |= 2;
  }
}

char *nextMarker(char *from) {
  char *hash = strchr(from, '#');
  return hash ? hash : strchr(from, '$');
}

// Works in place: the decoded pattern goes into out, then each token there is overwritten by its
// value and the saved rest is put back behind it. With "echo #file" and the name "a b.txt" in
// command form, the token at 5 becomes 9 characters with its quotes, and the search goes on at 14.
int expandTokens(char *out, const TokenSource &source, const char *pattern) {
  if (decodeFormatEscapes(out, kCommandSize, pattern, static_cast<int>(strlen(pattern)), 0)) return 9;
  bool replaced = false, textSeen = false;
  for (char *at = nextMarker(out); at; at = nextMarker(at)) {
    int length = 0;
    bool quoted = false, textToken = false;
    int kind = parseNameToken(at, &length, &quoted, &textToken);
    char value[kCommandSize];
    int rc = kind < 0 ? 1 : tokenValue(source, kind, value, sizeof value);
    if (rc >= 9) return rc;
    if (rc) {
      // Steps over the marker alone, so that the text after it is still searched for tokens.
      at++;
      continue;
    }
    // Quotes are added for a quoted word, or for any token in command form, unless the template
    // has already opened a pair around the place; a second pair would close the first.
    const char *quote = (quoted || source.command) && !insideQuotes(out, at) ? "\"" : "";
    char rest[kCommandSize];
    // Must be saved before snprintf, which writes over the text behind the token.
    strcopy(rest, at + length, sizeof rest);
    int head = static_cast<int>(at - out);
    int inserted = snprintf(at, kCommandSize - head, "%s%s%s", quote, value, quote);
    // snprintf returns the length it would have needed, so this test also catches a value that was
    // cut, before the rest is copied back.
    if (head + inserted + static_cast<int>(strlen(rest)) >= kCommandSize)
      return printError("text too long after replacing name tokens: %s\n", pattern) + 9;
    strcopy(at + inserted, rest, kCommandSize - head - inserted);
    // The search resumes behind the inserted value, so a '#' or '$' inside a file name is never
    // expanded as a token.
    at += inserted;
    replaced = true;
    textSeen = textSeen || textToken;
  }
  if (replaced && !textSeen && !gOptions.quiet && !gOptions.noInfo && source.item)
    countNameHints(tokenName(source.item), out);
  return replaced ? 0 : 1;
}

int runOrTest(const char *command) {
  // The dry test takes the place of the command and its answer of 9 goes through the same return
  // code handling as a real one.
  return gOptions.tool.runDryTest ? runTestStub(command) : runShellCommand(command);
}

// The command's output lines into the chain text; their count, or -1 after an error.
int collectOutput(const char *fileName) {
  FILE *file = fopen(fileName, "rb");
  if (!file) return printError("cannot read command output file: %s\n", fileName) - 1;
  // fgets takes at most 4,096 characters at a time, so a longer output line is added and counted
  // as several.
  char line[kCommandSize + 1];
  int lines = 0;
  while (fgets(line, sizeof line, file)) {
    cutLineEnd(line);
    gCommandChain.addText(line, "", 0);
    lines++;
  }
  fclose(file);
  return lines;
}

// Appends " >"target"" and, without a redirection of its own, " 2>&1"; 9 when it would not fit.
int appendRedirect(char *command, const char *target) {
  // The target also becomes part of the command text, so it has to pass the same test as the token
  // values.
  if (!usableInCommand(target)) return refuseName(target);
  int length = static_cast<int>(strlen(command));
  // The error stream must be redirected after the output: "2>&1" follows wherever the output
  // points at that moment.
  const char *errors = strstr(command, " 2>") ? "" : " 2>&1";
  // The 4 stands for the blank, the '>' and the two quotes. A command of 10 characters with the
  // target "out.txt" needs 10 + 7 + 4 + 5 = 26, and one more place is left for the closing zero.
  int total = length + static_cast<int>(strlen(target)) + 4 + static_cast<int>(strlen(errors));
  if (length > kCommandLimit || total >= kCommandSize) return printError("command buffer overflow\n") + 9;
  snprintf(command + length, kCommandSize - length, " >\"%s\"%s", target, errors);
  return 0;
}

int noTokenError() { return printError("no valid token in run command. type \"pxk run\" for help.\n") + 9; }

}  // namespace

// Compares by prefix, so letters after a word stay as text: "#basement" is the base token followed
// by "ment". The three results are set only on a match and are left untouched with -1.
int parseNameToken(const char *at, int *length, bool *quoted, bool *textToken) {
  for (int kind = 0; kind < 8; kind++) {
    for (int column = 0; column < 7; column++) {
      const char *word = kTokenWords[kind][column];
      // A slot without a word has to be skipped, since it would be a prefix of everything.
      if (!word[0] || !startsWith(at + 1, word)) continue;
      *length = 1 + static_cast<int>(strlen(word));
      *quoted = column >= kQuotedColumn;
      *textToken = kind == kTokenText;
      return kind;
    }
  }
  return -1;
}

// The kinds are compared as a range in enum order, both ends included; the -1 of a marker without
// a token falls below it.
static bool hasTokenOfKinds(const char *text, int first, int last) {
  for (const char *c = text; *c; c++) {
    if (*c != '#' && *c != '$') continue;
    int length;
    bool quoted, textToken;
    int kind = parseNameToken(c, &length, &quoted, &textToken);
    if (kind >= first && kind <= last) return true;
  }
  return false;
}

// The range starts behind kTokenPath, so a text whose sole token is a path does not count.
bool hasFileToken(const char *text) { return hasTokenOfKinds(text, kTokenFile, kTokenText); }

bool hasTextToken(const char *text) { return hasTokenOfKinds(text, kTokenText, kTokenText); }

// The parameter must be unsigned: passed as a negative char, the codes 145 to 148 would not match.
bool isQuoteChar(unsigned char c) { return c == '"' || c == '\'' || c == '`' || (c >= 145 && c <= 148); }

const char *skipLeadingBackslash(const char *text) { return text[0] == '\\' ? text + 1 : text; }

int replaceSinceTokens(char *out, Coi *item, const char *pattern, const char *) {
  // Command form is off: a value gets quotes just for a quoted token word, and no name is refused
  // for its characters.
  TokenSource source = {item, nullptr, false};
  return expandTokens(out, source, pattern);
}

int runTestStub(const char *) { return 9; }

int runCommandOnFile(Coi *item, const char *outName, int, int *, int *, int64_t *) {
  char command[kCommandSize];
  TokenSource source = {item, nullptr, true};
  int rc = expandTokens(command, source, gOptions.tool.runTemplate ? gOptions.tool.runTemplate : "");
  if (rc >= 9) return rc;
  // A command without a token would be the same for every file, so it needs the force option.
  if (rc && !gOptions.force) return noTokenError();
  const char *name = skipDotBackslash(item->name());
  // Printed before the redirection is added, so the simulated command lacks it.
  if (gOptions.simulate) {
    printf("%s\n", command);
    return 0;
  }
  // Has to live until the end of the function, because the output is read back from it after the
  // command has run.
  TempFile temp(".txt", gKeepTemp, 0);
  const char *target = outName;
  // Target stays null when there is neither an output name nor text to collect; the command then
  // writes straight to the console.
  if (!target && gCommandChain.collectText && !(target = temp.name())) return 9;
  bool echoed = gOptions.tool.runEcho != 0;
  if (target) {
    // The redirection comes first, so that a refused target leaves no new folders behind.
    if (appendRedirect(command, target)) return 9;
    if (outName && createParentDirs(outName)) return 9;
  }
  if (echoed)
    printf("%s\n", command);
  else if (!gOptions.quiet)
    gStatusLine.set("run", name, nullptr, 0);
  if (!target && !echoed && !gOptions.quiet) gStatusLine.finish(0);
  // The header goes into the chain before the command runs, ahead of the lines collected from it.
  if (gCommandChain.collectText && !gOptions.noFileNames) addChainFileHeader(name, 2);
  int code = runOrTest(command);
  int lines = 0;
  if (gCommandChain.collectText && !outName && (lines = collectOutput(target)) < 0) return 9;
  bool reported = false;
  if (!gOptions.quiet && !echoed && (outName || gCommandChain.collectText)) {
    if (outName && gCommandChain.collectText)
      gStatusLine.setInfo("cached %d lines, rc %d", lines, code);
    else if (outName)
      gStatusLine.setInfo("rc %d", code);
    else
      gStatusLine.setInfo("%d lines, rc %d", lines, code);
    gStatusLine.set(outName ? "wrote" : "run", outName ? outName : name, nullptr, 2);
    gStatusLine.finish(0);
    reported = true;
  }
  // An output file is handed on whenever files are collected; the input item itself only when the
  // chain is not already working on its own file list.
  if (gCommandChain.collectFiles && (!gCommandChain.useFiles || outName)) {
    if (outName)
      addChainOutFileName(outName, nullptr);
    else
      gCommandChain.addOutFile(item);
  }
  // The walk's stop code, so that no further file runs.
  if (gOptions.tool.runStopCode > 0 && code >= gOptions.tool.runStopCode)
    return printError("... rc %d - stopping due to return code.\n", code) + gOptions.stopCode;
  // A return code below the stop limit, or any code while the limit is 0, is at most reported; the
  // 0 returned lets the walk go on.
  if (code && !reported && !gOptions.quiet) printf("... rc %d\n", code);
  return 0;
}

int runCommandOnDir(Coi *item, int, int *, int *, int64_t *) {
  const char *name = skipDotBackslash(item->name());
  // The starting folder itself gets no command.
  if (!strcmp(name, ".")) return 0;
  char command[kCommandSize];
  // Here a path token gives the folder's whole name, "src\lib" and not "src". A template with file
  // tokens alone ends in the missing token error unless forced.
  TokenSource source = {nullptr, name, true};
  int rc = expandTokens(command, source, gOptions.tool.runTemplate ? gOptions.tool.runTemplate : "");
  if (rc >= 9) return rc;
  if (rc && !gOptions.force) return noTokenError();
  if (!gOptions.quiet || gOptions.simulate) printf("%s\n", command);
  if (!gOptions.simulate) {
    int code = runOrTest(command);
    // The stop code is not consulted for folders; a failing command is reported and the walk
    // continues.
    if (code && !gOptions.quiet) printf("... error, rc %d\n", code);
  }
  if (gCommandChain.collectFiles && !gCommandChain.useFiles) gCommandChain.addOutFile(item);
  return 0;
}
