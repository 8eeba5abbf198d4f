/*
 * Decides whether a parameter token starts the next command of a chain and what the command before
 * it has to collect. A token is compared first with the pseudo commands, as a whole, and then with
 * a table of command words, by prefix. The result goes into the global chain's collectFiles and
 * collectText flags. Most pseudo commands set a flag directly; otherwise the flags follow from the
 * first command from there on that takes input, corrected by a small table of command pairs.
 */
#include "core/chain_commands.h"

#include <cstdio>
#include <cstring>

#include "core/command_chain.h"
#include "core/general_options.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"

// Each word's first character is the input kind of the command.
static const char *const kChainCommands[] = {
    "2filt",  "1ffilt",   "1filefilt", "1list",     "0sel",    "1md5gento", "1snapto",     "1scantab",
    "2detab", "1entab",   "1lf-to-crlf", "1crlf-to-lf", "1addcr", "1remcr",  "1find",       "1grep",
    "1ftext", "1run",     "1inst",     "1deblank",  "0noop",   "1rep",      "2view",       "1fv",
    "2vc",    "1del",     "1rmtree",   "0sleep",    "0label",  "3tail",     "3head",       "2ttail",
    "2thead", "2toclip",  "2tolog",    "2tonetlog", "0beep",   "0loop",     "2hextobin",   "0echo",
    "1hexdump", "1dup",   "1copy",     "2script",   "1fscript", "0end",     "1ftee",       "2tee",
    "2toterm", "2tofile", "2append",   "2appendto", "0pxk",    "0then",     "1stat",       "0fromclip",
    "0pause", "2dec",     "2hex",      "2sort",     "2count",  "1ftp",      "1kvt",        "0mkdir",
    "0cd",    "0getcwd",  "0cwd",      "0ver",      "1md5",    "2wget",     "2strlen",     "2linelen",
    "2webreq", "1call",   "1if",       "2require",  "2difflines", nullptr};

// {current command prefix, next command prefix, input kind}
struct ChainMapping {
  const char *current;
  const char *next;
  char kind;
};
// For "list +detab" the kind of detab is 2, but its row here changes that to 1, so list collects
// file names instead of text.
static const ChainMapping kDefaultMappings[] = {
    {"sel", "detab", '1'}, {"list", "detab", '1'}, {"fromclip", "tw", '2'}, {nullptr, nullptr, 0}};

// The first row whose word is a prefix of the text, or -1.
static int commandRow(const char *word) {
  // A prefix is enough, so "listing" finds list. The order of the rows matters: md5gento stands
  // before md5 and hexdump before hex, or the shorter word would catch them. The comparison skips
  // the kind digit in front of each word.
  for (int row = 0; kChainCommands[row]; row++)
    if (startsWith(word, kChainCommands[row] + 1)) return row;
  return -1;
}

int chainCommandType(const char *token, int *kind) {
  struct Pseudo {
    const char *text;
    int kind;
    int result;
  };
  static const Pseudo kPseudo[] = {{"+ftt", 1, -1},  {"+filenamestotext", 1, -1}, {"+files", 1, -2},
                                   {"+ttf", 2, -3},  {"+texttofilenames", 2, -3}, {"+text", 2, -4},
                                   {"+then", 0, -5}};
  for (const Pseudo &pseudo : kPseudo) {
    if (strcmp(token, pseudo.text)) continue;
    *kind = pseudo.kind;
    return pseudo.result;
  }
  int row = token[0] == '+' ? commandRow(token + 1) : -1;
  *kind = row < 0 ? 0 : kChainCommands[row][0] - '0';
  // Row 0 is filt, so an answer of 0 does not by itself mean "no command"; the kind tells them
  // apart, 2 for filt and 0 for no match.
  return row < 0 ? 0 : row;
}

int findNextChainCommand(int index, char **tokens, int count, const char **name, bool *pseudo) {
  if (gOptions.noChain) return 0;
  for (int i = index; i < count; i++) {
    int kind = 0;
    int result = chainCommandType(tokens[i], &kind);
    // Commands without input, such as +echo, and +then have kind 0 and are passed over like plain
    // parameters. When nothing is found, name and pseudo stay untouched, so the caller presets
    // them.
    if (!kind) continue;
    *name = tokens[i] + 1;
    *pseudo = result < 0;
    return kind;
  }
  return 0;
}

// Answers true, like a chain that was found, but the end index stays unset.
static bool missingCommand(const char *token) {
  printError("missing +command after %s\n", token);
  parameterFailure();
  return true;
}

// Sets what the command before the chain collects: what the chained command takes in,
// unless a default mapping of the pair says otherwise.
static void decideCollection(const char *command, int row, char **tokens, int count, int index) {
  CommandChain &chain = gCommandChain;
  // Flags that are already set, for instance by +files or +text in followChain, take precedence
  // over the search.
  if (!chain.collectFiles && !chain.collectText) {
    const char *next = "";
    bool pseudo = false;
    int kind = findNextChainCommand(index, tokens, count, &next, &pseudo);
    if (gOptions.verbose) printf("[found chain type %d at %s]\n", kind, next);
    if (kind && !pseudo) {
      for (const ChainMapping *mapping = kDefaultMappings; mapping->current; mapping++) {
        if (!startsWith(command, mapping->current) || !startsWith(next, mapping->next)) continue;
        kind = mapping->kind - '0';
        if (gOptions.verbose) printf("[but using default type mapping %d]\n", kind);
        break;
      }
    }
    // The kind is a bit mask, so 3, as for tail, sets both flags.
    if (kind & 1) chain.collectFiles = 1;
    if (kind & 2) chain.collectText = 1;
  }
  if (chain.collectFiles || chain.collectText) return;
  if (kChainCommands[row][0] == '1') chain.collectFiles = 1;
  if (kChainCommands[row][0] == '2') chain.collectText = 1;
}

static bool chainFound(const char *command, const char *word, int index, int *endIndex) {
  *endIndex = index;
  if (gOptions.verbose)
    printf("[chain from %s to %s. collect f=%d t=%d, idir %d %p]\n", command, word, gCommandChain.collectFiles,
           gCommandChain.collectText, index, static_cast<void *>(&gCommandChain));
  return true;
}

bool followChain(const char *command, char **tokens, int count, int index, int *endIndex, bool) {
  if (gOptions.noChain || index >= count) return false;
  CommandChain &chain = gCommandChain;
  const char *token = tokens[index];
  int kind = 0;
  int type = chainCommandType(token, &kind);
  if (type == -5) {
    // +then cuts the link: nothing is collected, and the end index stays on the +then token
    // itself.
    chain.collectFiles = chain.collectText = 0;
    if (index + 1 >= count) return missingCommand(token);
    return chainFound(command, token + 1, index, endIndex);
  }
  if (type < 0) {
    if (type == -4 || type == -3) chain.collectText = 1;
    if (type == -3) chain.textToFiles = 1;
    if (type == -2 || type == -1) chain.collectFiles = 1;
    if (type == -1) chain.filesToText = 1;
    if (index + 1 >= count) return missingCommand(token);
    // The word after a pseudo command may stand with or without '+', and the end index moves on to
    // it: with +files at 1 and detab at 2 it becomes 2.
    token = tokens[++index];
  } else if (token[0] != '+') {
    return false;
  }
  const char *word = token[0] == '+' ? token + 1 : token;
  int row = commandRow(word);
  if (row >= 0) {
    decideCollection(command, row, tokens, count, index);
    return chainFound(command, word, index, endIndex);
  }
  // Known words were taken above, so even after find or grep "+listing" starts a chain; only an
  // unknown '+' word is left to them as a parameter.
  if (token[0] != '+' || !strcmp(command, "find") || !strcmp(command, "grep") || startsWith(token, "++") ||
      startsWith(token, "+ls"))
    return false;
  printError("unknown chain command: %s\n", token);
  parameterFailure();
  return true;
}
