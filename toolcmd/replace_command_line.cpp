/*
 * Parses the arguments of a replace command, fills the global pattern table from list files and
 * starts the tree walk over the named files. A list is loaded as soon as its option is met, so
 * several lists add up in the order given. The walk starts only after the patterns, the names and
 * the target have been checked. It gets code 21 when every pattern keeps its length and is short
 * enough for streaming, otherwise 22.
 */
#include "toolcmd/replace_command_line.h"

#include <cstdio>
#include <cstring>

#include "core/coi.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/options.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tables.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"
#include "toolcmd/codecs.h"
#include "toolcmd/replace_commands.h"
#include "toolcmd/replace_patterns.h"
#include "toolcmd/tool_checks.h"

namespace {

const int kListLine = 8300;

// The bytes of one side of a pattern: hexadecimal pairs, or text with its escapes.
int patternBytes(const char *text, int length, bool binary, char *out, int size, int *outLength) {
  char copy[kListLine];
  strcopy(copy, text, length + 1);
  if (binary) {
    // Two characters make one byte: "4142" has length 4 and gives 2 bytes. An odd length is
    // refused before the conversion.
    if (length % 2 || hexToBytes(copy, reinterpret_cast<unsigned char *>(out), length / 2)) return 9;
    *outLength = length / 2;
    return 0;
  }
  // The resulting length is measured up to the first zero byte of the decoded text.
  if (decodeFormatEscapes(out, size, copy, length, 0)) return 9;
  *outLength = static_cast<int>(strlen(out));
  return 0;
}

int addListPattern(const char *line, bool binary, const char *fileName, int number) {
  // The first character of the line is its delimiter, so each line can use one that occurs on
  // neither side. In "/abc/x/" the delimiters stand at 0, 4 and 6, which gives lengths 3 and 1.
  // The third one must end the line.
  char delimiter = line[0];
  const char *second = strchr(line + 1, delimiter);
  const char *third = second ? strchr(second + 1, delimiter) : nullptr;
  if (!third || third[1]) return printPatternError("wrong pattern", line, fileName, number);
  char source[kListLine], destination[kListLine];
  int sourceLength = 0, destinationLength = 0;
  if (patternBytes(line + 1, static_cast<int>(second - line - 1), binary, source, sizeof source, &sourceLength) ||
      patternBytes(second + 1, static_cast<int>(third - second - 1), binary, destination, sizeof destination,
                   &destinationLength))
    return printPatternError(binary ? "illegal hex pattern" : "illegal pattern", line, fileName, number);
  // Only the source must not be empty; an empty destination is accepted and deletes the hits.
  if (!sourceLength) return printPatternError("source pattern is empty", line, fileName, number);
  return gReplacePatterns.add(source, sourceLength, destination, destinationLength, binary);
}

// The "-to" name takes the one input file's result; the walk reads the input only.
int takeTarget(const StringTable &names) {
  gReplaceTarget = gOptions.toTarget;
  gOptions.toTarget = nullptr;
  if (gReplaceTarget && names.size() != 1) return printError("-to needs exactly one input file.\n") + 9;
  return 0;
}

}  // namespace

int loadReplaceList(const char *fileName) {
  FILE *file = openFile(fileName, "r");
  if (!file) return printError("cannot read pattern list: %s\n", fileName) + 9;
  char line[kListLine];
  bool binary = false;
  int rc = 0;
  // Reading stops at the first bad line, but patterns added before it stay in the table. A list
  // starts in text mode, and a mode line holds until the next one.
  for (int number = 1; !rc && fgets(line, sizeof line, file); number++) {
    cutLineEnd(line);
    if (!line[0]) continue;
    if (!strcmp(line, ":binary") || !strcmp(line, ":text"))
      binary = line[1] == 'b';
    else if (line[0] == ':')
      rc = printPatternError("unexpected command", line, fileName, number);
    else
      rc = addListPattern(line, binary, fileName, number);
  }
  fclose(file);
  return rc;
}

int runReplaceCommand(int count, char **arguments) {
  StringTable names;
  for (int i = 0; i < count; i++) {
    const char *argument = arguments[i];
    if (!strcmp(argument, "-bylist")) {
      if (i + 1 >= count) return printError("missing parameter after option %s\n", argument) + 9;
      if (loadReplaceList(arguments[++i])) return 9;
    } else if (processGeneralOption(arguments, count, &i, false)) {
      if (gOptionError) return 9;
    } else if (argument[0] == '-') {
      return printError("unknown option: %s\n", argument) + 9;
    } else {
      names.insert(argument, -1);
    }
  }
  if (!gReplacePatterns.count) return printError("no replace patterns given.\n") + 9;
  if (!names.size()) return printError("no input files given.\n") + 9;
  if (takeTarget(names)) return 9;
  // Decided after the whole command line is parsed, so it does not matter where among the
  // arguments the option stood.
  if (!gOptions.assumeYes) gOptions.simulate = 1;
  for (int i = 0; i < names.size(); i++) {
    Coi *item = new Coi(names.items[i], nullptr);
    gExplicitFiles.add(item, -1);
    Coi::destroy(item);
  }
  if (checkNamedPaths()) return 9;
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  bool streaming = gReplacePatterns.sameLengths();
  for (int i = 0; streaming && i < gReplacePatterns.count; i++)
    streaming = gReplacePatterns.sourceLengths[i] <= kMaxStreamPattern;
  return walkAllTrees(streaming ? 21 : 22, &files, &dirs, &bytes);
}
