// A tree command takes its own options and its leading values first; whatever is left goes
// to the library's folder parser, which knows the general options and the file set.
#include "toolcmd/console/pxk_commands.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/file_helpers.h"
#include "core/file_set.h"
#include "core/file_status.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "toolcmd/archive_backup.h"
#include "toolcmd/clipboard_put.h"
#include "toolcmd/codecs.h"
#include "toolcmd/file_rewrite.h"
#include "toolcmd/md5_commands.h"
#include "toolcmd/part_join.h"
#include "toolcmd/replace_command_line.h"
#include "toolcmd/run_length.h"
#include "toolcmd/source_generators.h"
#include "toolcmd/text_filter.h"
#include "toolcmd/tool_checks.h"
#include "toolcmd/tool_output.h"
#include "toolcmd/tool_probes.h"

namespace {

// 1 the argument (and its value) was taken, 0 it was not, 9 after an error.
typedef int (*OptionTaker)(char **arguments, int count, int *index);
// Runs between the parse and the walk; 0, or 9 when the walk must not start.
typedef int (*WalkPreparer)(const PxkCommand &command);

const char *gFirstValue = nullptr;  // the leading value of the command (list name, template, pattern)

bool flagOption(const char *argument, const char *name, uint8_t *flag) {
  if (strcmp(argument, name)) return false;
  *flag = 1;
  return true;
}

template <typename T>
bool numberOption(const char *argument, const char *prefix, T *value) {
  if (!startsWith(argument, prefix)) return false;
  *value = static_cast<T>(_atoi64(argument + strlen(prefix)));
  return true;
}

// The first argument that is no option, once.
int takeFirstValue(char **arguments, int *index) {
  if (gFirstValue || arguments[*index][0] == '-') return 0;
  gFirstValue = arguments[*index];
  return 1;
}

int missingValue(const PxkCommand &command) {
  return printError("%s needs its value first: %s\n", command.word, command.usage) + 9;
}

int walkAll(int code) {
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  return walkAllTrees(code, &files, &dirs, &bytes) >= 9 ? 9 : 0;
}

// Own options out, the rest to the folder parser, then the walk with the command's code.
int walkTree(const PxkCommand &command, int count, char **arguments, OptionTaker take,
             WalkPreparer prepare = nullptr) {
  gFirstValue = nullptr;
  char **rest = static_cast<char **>(calloc(static_cast<size_t>(count) + 1, sizeof(char *)));
  if (!rest) return printError("out of memory\n") + 9;
  int kept = 0, rc = 0;
  for (int i = 0; i < count && !rc; i++) {
    int taken = take ? take(arguments, count, &i) : 0;
    if (taken == 9) rc = 9;
    if (!taken) rest[kept++] = arguments[i];
  }
  if (!rc) rc = processDirParms(command.word, kept, rest, 0, kParamAutoMasks | kParamAutoRoot | kParamCommandMode,
                                nullptr, nullptr);
  if (!rc && prepare) rc = prepare(command);
  if (!rc) rc = walkAll(command.code);
  free(rest);
  return rc;
}

// The tool output for a name ("-" is standard output); a read-only file is not overwritten.
int openToolOutput(const char *name) {
  if (!strcmp(name, "-")) return 0;
  if (refuseReadOnly(name)) return 9;
  gToolOutput = fopen(name, "wb");
  return gToolOutput ? 0 : printError("cannot write: %s\n", name) + 9;
}

int closeToolOutput(int rc) {
  if (gToolOutput && fclose(gToolOutput) && !rc) rc = printError("cannot write the output fully\n") + 9;
  gToolOutput = nullptr;
  return rc;
}

// The first argument that is no option names the output; the rest is the walk's.
int runWithOutput(const PxkCommand &command, int count, char **arguments, OptionTaker take) {
  int at = 0;
  while (at < count && arguments[at][0] == '-' && arguments[at][1]) at++;
  if (at == count) return missingValue(command);
  const char *output = arguments[at];
  for (int k = at; k + 1 < count; k++) arguments[k] = arguments[k + 1];
  if (int rc = openToolOutput(output)) return rc;
  return closeToolOutput(walkTree(command, count - 1, arguments, take));
}

int takeMd5Options(char **arguments, int, int *index) {
  return flagOption(arguments[*index], "-rel", &gOptions.tool.md5RelativeNames);
}

int md5GenToCommand(const PxkCommand &command, int count, char **arguments) {
  return runWithOutput(command, count, arguments, takeMd5Options);
}

// A length of 0 stands for a text that ends with its zero byte.
int writeSnapLine(const char *text, int length, bool addLineEnd) {
  FILE *out = toolOutput();
  if (length > 0)
    fwrite(text, 1, static_cast<size_t>(length), out);
  else
    fputs(text, out);
  if (addLineEnd) fputs(gOptions.lineEndText, out);
  return 0;
}

int snapToCommand(const PxkCommand &command, int count, char **arguments) {
  gLineSink = writeSnapLine;
  return runWithOutput(command, count, arguments, nullptr);
}

int takeTabOptions(char **arguments, int, int *index) {
  const char *argument = arguments[*index];
  return numberOption(argument, "-tab=", &gOptions.tool.toolTabSize) ||
         flagOption(argument, "-list", &gOptions.tool.tabListOnly) ||
         flagOption(argument, "-all", &gOptions.tool.tabScanAll) ||
         numberOption(argument, "-indent=", &gOptions.tool.tabScanWanted);
}

int tabCommand(const PxkCommand &command, int count, char **arguments) {
  return walkTree(command, count, arguments, takeTabOptions);
}

int takeListOptions(char **arguments, int, int *index) {
  if (strcmp(arguments[*index], "-size")) return 0;
  gOptions.tool.listMode = 1;
  return 1;
}

int listCommand(const PxkCommand &command, int count, char **arguments) {
  gOptions.tool.listMode = 2;
  return walkTree(command, count, arguments, takeListOptions);
}

int takeFindOptions(char **arguments, int count, int *index) {
  const char *argument = arguments[*index];
  if (!strcmp(argument, "-pat")) {
    if (*index + 1 >= count) return printError("missing parameter after option -pat\n") + 9;
    gGrepPatterns.addText(arguments[++*index]);
    return 1;
  }
  if (!strcmp(argument, "-count")) {
    gOptions.namesOnly = gOptions.tool.findCountHits = 1;
    return 1;
  }
  if (flagOption(argument, "-lnum", &gOptions.tool.findLineNumbers)) return 1;
  if (gGrepPatterns.hasText(0)) return 0;
  return takeFirstValue(arguments, index) ? (gGrepPatterns.addText(gFirstValue), 1) : 0;
}

int checkFindPatterns(const PxkCommand &command) { return gGrepPatterns.hasText(0) ? 0 : missingValue(command); }

int findCommand(const PxkCommand &command, int count, char **arguments) {
  gGrepPatterns.clear();
  return walkTree(command, count, arguments, takeFindOptions, checkFindPatterns);
}

int takeRunOptions(char **arguments, int, int *index) {
  const char *argument = arguments[*index];
  if (flagOption(argument, "-echo", &gOptions.tool.runEcho) ||
      numberOption(argument, "-stopcode=", &gOptions.tool.runStopCode))
    return 1;
  return takeFirstValue(arguments, index);
}

int setRunTemplate(const PxkCommand &command) {
  gOptions.tool.runTemplate = gFirstValue;
  return gFirstValue ? 0 : missingValue(command);
}

int runCommand(const PxkCommand &command, int count, char **arguments) {
  return walkTree(command, count, arguments, takeRunOptions, setRunTemplate);
}

int lineEndCommand(const PxkCommand &command, int count, char **arguments) {
  gOptions.tool.lineEndMode = strstr(command.word, "crlf") == command.word || !strcmp(command.word, "remcr") ? 1 : 2;
  gOptions.tool.copyVerb = command.word;
  return walkTree(command, count, arguments, nullptr);
}

int takeHexOptions(char **arguments, int, int *index) {
  const char *argument = arguments[*index];
  return numberOption(argument, "-mode=", &gOptions.tool.hexMode) ||
         numberOption(argument, "-width=", &gOptions.tool.hexLineBytes) ||
         numberOption(argument, "-start=", &gOptions.tool.hexStart) ||
         numberOption(argument, "-len=", &gOptions.tool.hexLength) ||
         flagOption(argument, "-wide", &gOptions.tool.hexWide);
}

int hexDumpCommand(const PxkCommand &command, int count, char **arguments) {
  return walkTree(command, count, arguments, takeHexOptions);
}

int replaceCommand(const PxkCommand &, int count, char **arguments) { return runReplaceCommand(count, arguments); }

int simulateWithoutYes(const PxkCommand &) {
  if (!gOptions.assumeYes) gOptions.simulate = 1;
  return 0;
}

// Nothing is removed without "-yes"; "rmtree" takes the emptied folders as well.
int deleteCommand(const PxkCommand &command, int count, char **arguments) {
  if (!strcmp(command.word, "rmtree")) gOptions.withDirs = 1;
  int rc = walkTree(command, count, arguments, nullptr, simulateWithoutYes);
  if (!rc && gOptions.simulate && !gOptions.quiet) printNote("nothing was deleted: say -yes to delete.\n");
  return rc;
}

// The text filter's top level: its entries up to the first file-set option, then either a
// walk over that file set, the one input file named, or standard input.
int filterCommand(const PxkCommand &command, int count, char **arguments) {
  gFilterOptions.reset();
  int patterns = 0, fileSet = -1;
  const char *input = nullptr;
  if (checkFilterOptions(arguments, count, 0, &patterns, gFilterOptions, &input, &fileSet, command.word)) return 9;
  gFilterOptions.arguments = arguments;
  gFilterOptions.start = 0;
  gFilterOptions.count = patterns;
  if (fileSet >= 0) {
    if (processDirParms(command.word, count, arguments, fileSet, kParamAutoMasks | kParamAutoRoot | kParamCommandMode,
                        nullptr, nullptr))
      return 9;
    return walkAll(command.code);
  }
  if (input) {
    if (!strcmp(command.word, "filt")) gFilterOptions.showFileNames = 0;
    resetFileSet();
    Coi *item = new Coi(input, nullptr);
    gExplicitFiles.add(item, -1);
    Coi::destroy(item);
    return walkAll(command.code);
  }
  if (gFilterOptions.write) return printError("-write needs a file, not standard input.\n") + 9;
  return filterFile(nullptr, stdin, nullptr, -1, nullptr) >= 9 ? 9 : 0;
}

int takeBackupOptions(char **arguments, int, int *index) {
  return flagOption(arguments[*index], "-update", &gOptions.tool.freezeUpdateOnly);
}

// The backup packs with the zip program or copies with xcopy; without one it cannot start.
int freezeCommand(const PxkCommand &command, int count, char **arguments) {
  const char *target = command.word + strlen("freezeto=");
  if (!target[0]) return missingValue(command);
  bool copy = false;
  for (int i = 0; i < count; i++) copy = copy || !strcmp(arguments[i], "-copy");
  char probe[4106];
  snprintf(probe, sizeof probe, "%s\\pxk-probe.txt", getenv("TEMP") ? getenv("TEMP") : ".");
  int found = copy ? probeXcopy(probe, "XCOPY") : probeZip(probe);
  DeleteFileA(probe);
  if (found) return printError("freezeto= needs %s on PATH, which was not found or cannot be used.\n",
                               copy ? "xcopy.exe" : "zip.exe") + 9;
  if (createParentDirs(target) || (!CreateDirectoryA(target, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS))
    return printError("cannot create: %s\n", target) + 9;
  gBackup = BackupRun();
  snprintf(gBackup.target, sizeof gBackup.target, "%s%s", target, endsWithBackslashChar(target) ? "" : "\\");
  const char *lists[] = {"content.md5", "archive.md5", "times.txt", "dirtimes.txt", "restore.bat"};
  FILE **files[] = {&gBackup.contentMd5List, &gBackup.archiveMd5List, &gBackup.timeSizeList, &gBackup.dirTimeList,
                    &gBackup.restoreScript};
  int rc = 0;
  for (int i = 0; i < 5 && !rc; i++) {
    char name[4200];
    snprintf(name, sizeof name, "%s%s", gBackup.target, lists[i]);
    if (refuseReadOnly(name) || !(*files[i] = fopen(name, "wb"))) rc = printError("cannot write: %s\n", name) + 9;
  }
  if (!rc) rc = walkTree(command, count, arguments, takeBackupOptions);
  for (FILE **file : files)
    if (*file) fclose(*file);
  return rc || gBackup.failures || gBackup.copyFailures ? 1 : 0;
}

int md5CheckCommand(const PxkCommand &command, int count, char **arguments) {
  const char *list = nullptr, *base = nullptr;
  for (int i = 0; i < count; i++) {
    if (getOptionValue(arguments, count, &i, "-base", &base) ||
        numberOption(arguments[i], "-skip=", &gOptions.tool.md5SkipCount))
      continue;
    if (processGeneralOption(arguments, count, &i, false)) continue;
    list = arguments[i];
  }
  if (!list) return missingValue(command);
  char *text = loadFile(list, false);
  if (!text) return 9;
  int rc = md5Verify(text, base);
  free(text);
  return rc ? 1 : 0;
}

int md5CompareCommand(const PxkCommand &command, int count, char **arguments) {
  if (count != 2) return missingValue(command);
  uint8_t first[16], second[16];
  bool same = compareFilesByMd5(arguments[0], arguments[1], first, second);
  printf("%s %s\n", digestHex(first), arguments[0]);
  printf("%s %s\n", digestHex(second), arguments[1]);
  printf("%s\n", same ? "same" : "different");
  return same ? 0 : 1;
}

int md5LinesCommand(const PxkCommand &command, int count, char **arguments) {
  if (count != 1) return missingValue(command);
  uint8_t digest[16];
  if (xorDigestOfLines(arguments[0], digest)) return 9;
  printf("%s\n", digestHex(digest));
  return 0;
}

int base64Command(const PxkCommand &command, int count, char **arguments) {
  const char *name = nullptr;
  uint8_t decode = 0;
  int lineLength = 76;
  for (int i = 0; i < count; i++)
    if (!flagOption(arguments[i], "-decode", &decode) && !numberOption(arguments[i], "-line=", &lineLength))
      name = arguments[i];
  if (!name) return missingValue(command);
  int64_t size = getFileSize(name);
  if (size < 0) return 9;
  if (size > 0x3fffffff) return printError("file too large: %s\n", name) + 9;
  FILE *file = fopen(name, "rb");
  if (!file) return printError("cannot read.5: %s\n", name) + 9;
  int rc = decode ? base64DecodeFile(file) : base64EncodeFile(file, lineLength);
  fclose(file);
  return rc;
}

int urlCommand(const PxkCommand &command, int count, char **arguments) {
  if (count != 1) return missingValue(command);
  if (!strcmp(command.word, "urldec")) {
    int rc = decodeUrl(arguments[0]);
    printf("%s\n", arguments[0]);
    return rc;
  }
  char out[12300];
  int rc = encodeUrl(arguments[0], out, sizeof out);
  printf("%s\n", out);
  return rc;
}

int joinCommand(const PxkCommand &command, int count, char **arguments) {
  const char *first = nullptr, *out = nullptr, *md5 = nullptr;
  uint8_t test = 0;
  for (int i = 0; i < count; i++) {
    if (getOptionValue(arguments, count, &i, "-out", &out) || getOptionValue(arguments, count, &i, "-md5", &md5) ||
        flagOption(arguments[i], "-test", &test) || processGeneralOption(arguments, count, &i, false))
      continue;
    first = arguments[i];
  }
  if (!first) return missingValue(command);
  if (out && !test && refuseReadOnly(out)) return 9;
  return joinPartFiles(first, out, test != 0, md5) ? 1 : 0;
}

int clipboardCommand(const PxkCommand &command, int count, char **arguments) {
  if (count != 1) return missingValue(command);
  char *text = loadFile(arguments[0], false);
  if (!text) return 9;
  int rc = putClipboardText(text);
  free(text);
  return rc;
}

// A file as C source; "-pack" stores it run-length packed with the unpacker beside it.
int sourceCommand(const PxkCommand &command, int count, char **arguments) {
  const char *name = nullptr, *block = "data";
  uint8_t pack = 0, hex = 0;
  for (int i = 0; i < count; i++)
    if (!flagOption(arguments[i], "-pack", &pack) && !flagOption(arguments[i], "-hex", &hex) &&
        !getOptionValue(arguments, count, &i, "-name", &block))
      name = arguments[i];
  if (!name) return missingValue(command);
  int64_t size = 0;
  char *bytes = loadFileWithSize(name, &size);
  if (!bytes) return 9;
  int rc = writeCSource(reinterpret_cast<uint8_t *>(bytes), size, pack != 0, block, hex != 0);
  free(bytes);
  return rc;
}

}  // namespace

const PxkCommand kPxkCommands[] = {
    {"md5gento", 1, md5GenToCommand, "pxk md5gento list.md5|- [-rel] folder [masks]"},
    {"md5check", 0, md5CheckCommand, "pxk md5check list.md5 [-base folder] [-skip=n]"},
    {"md5cmp", 0, md5CompareCommand, "pxk md5cmp file1 file2"},
    {"md5lines", 0, md5LinesCommand, "pxk md5lines file"},
    {"snapto", 2, snapToCommand, "pxk snapto out.txt|- folder [masks]"},
    {"detab", 4, tabCommand, "pxk detab [-yes] [-tab=n] [-list] folder [masks]"},
    {"entab", 5, tabCommand, "pxk entab [-yes] [-tab=n] folder [masks]"},
    {"list", 8, listCommand, "pxk list [-size] folder [masks]"},
    {"find", 9, findCommand, "pxk find pattern|-pat word ... [-lnum] [-count] folder [masks]"},
    {"grep", 9, findCommand, "pxk grep pattern|-pat word ... [-lnum] [-count] folder [masks]"},
    {"run", 11, runCommand, "pxk run \"command #qfile\" [-sim] [-echo] [-stopcode=n] folder [masks]"},
    {"lf-to-crlf", 12, lineEndCommand, "pxk lf-to-crlf folder [masks] [-to pattern]"},
    {"crlf-to-lf", 12, lineEndCommand, "pxk crlf-to-lf folder [masks] [-to pattern]"},
    {"addcr", 12, lineEndCommand, "pxk addcr folder [masks] [-to pattern]"},
    {"remcr", 12, lineEndCommand, "pxk remcr folder [masks] [-to pattern]"},
    {"hexdump", 17, hexDumpCommand, "pxk hexdump [-mode=0..4] [-width=n] [-start=n] [-len=n] [-wide] file|folder"},
    {"rep", 21, replaceCommand, "pxk rep [-yes] [-sim] [-case] -bylist patterns.txt file [-to target]"},
    {"replace", 21, replaceCommand, "pxk replace [-yes] [-sim] [-case] -bylist patterns.txt file [-to target]"},
    {"scantab", 25, tabCommand, "pxk scantab [-all] [-indent=n] folder [masks]"},
    {"filt", 26, filterCommand, "pxk filt [entries] [file] (standard input without a file)"},
    {"ffilt", 26, filterCommand, "pxk ffilt [entries] [-write [-yes]] folder [masks]"},
    {"filefilt", 26, filterCommand, "pxk filefilt [entries] [-write [-yes]] folder [masks]"},
    {"del", 27, deleteCommand, "pxk del [-yes] [-withdirs] folder [masks]"},
    {"rmtree", 27, deleteCommand, "pxk rmtree [-yes] folder"},
    {"freezeto=", 10, freezeCommand, "pxk freezeto=target -dir folder -zip|-copy [-update]"},
    {"base64", 0, base64Command, "pxk base64 [-decode] [-line=n] file"},
    {"urlenc", 0, urlCommand, "pxk urlenc text"},
    {"urldec", 0, urlCommand, "pxk urldec text"},
    {"join", 0, joinCommand, "pxk join name.part001 [-out file] [-test] [-md5 digest]"},
    {"toclip", 0, clipboardCommand, "pxk toclip file"},
    {"csource", 0, sourceCommand, "pxk csource [-pack] [-hex] [-name block] file"},
    {nullptr, 0, nullptr, nullptr}};

const PxkCommand *findPxkCommand(const char *word) {
  for (const PxkCommand *command = kPxkCommands; command->word; command++) {
    bool prefix = command->word[strlen(command->word) - 1] == '=';
    if (prefix ? startsWith(word, command->word) : !strcmp(word, command->word)) return command;
  }
  return nullptr;
}
