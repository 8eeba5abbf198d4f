// A tree command takes its own options and its leading values first; whatever is left goes
// to the library's folder parser, which knows the general options and the file set.
#include "toolcmd/console/pxk_commands.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/coi.h"
#include "core/command_chain.h"
#include "core/file_helpers.h"
#include "core/file_rewrite.h"
#include "core/file_set.h"
#include "core/file_status.h"
#include "core/general_options.h"
#include "core/host_callbacks.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "core/strings.h"
#include "core/tree_walker.h"
#include "core/wide_paths.h"
#include "toolcmd/archive_backup.h"
#include "toolcmd/clipboard_put.h"
#include "toolcmd/codecs.h"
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

// Set by takeFirstValue and read by the preparers once the parse is done. It points at the
// argument itself, so the argument array must outlive the walk that uses the value.
const char *gFirstValue = nullptr;  // the leading value of the command (list name, template, pattern)

// The flag is touched only on an exact match, so a default set before the parse stays. As an
// OptionTaker result, true counts as 1, the argument taken.
bool flagOption(const char *argument, const char *name, uint8_t *flag) {
  if (strcmp(argument, name)) return false;
  *flag = 1;
  return true;
}

// 1 with the value taken, 0 for another argument, 9 after the line for a value that is no
// whole number from low to high: a wrong value never runs the command on a guess.
template <typename T>
int numberOption(const char *argument, const char *prefix, T *value, int64_t low, int64_t high) {
  if (!startsWith(argument, prefix)) return 0;
  // The sign is split off so that the digits can be checked alone. For "-tab=-3" text is "-3",
  // digits is "3" and number becomes -3, which the range 1 to 64 then refuses. "-tab=" leaves a
  // length of 0 and is refused as well, as is "-tab=4k", where only one of two characters is a
  // digit.
  const char *text = argument + strlen(prefix);
  const char *digits = text[0] == '-' ? text + 1 : text;
  size_t length = strlen(digits);
  // Eighteen digits give at most 999999999999999999, which fits an int64_t, so _atoi64 cannot
  // overflow before the range check. Leading zeros count toward the eighteen.
  bool valid = length && length <= 18 && strspn(digits, "0123456789") == length;
  int64_t number = valid ? _atoi64(digits) * (digits == text ? 1 : -1) : 0;
  if (!valid || number < low || number > high)
    return printError("%s%s refused: the value must be a whole number from %lld to %lld\n", prefix, text,
                      static_cast<long long>(low), static_cast<long long>(high)) +
           9;
  *value = static_cast<T>(number);
  return 1;
}

// The first argument that is no option, once.
int takeFirstValue(char **arguments, int *index) {
  // Once a value is held, later plain words return 0 and so reach the folder parser as folder and
  // masks. In "run cmd src .txt" only "cmd" is taken here.
  if (gFirstValue || arguments[*index][0] == '-') return 0;
  gFirstValue = arguments[*index];
  return 1;
}

// The sum is 9 only because printError gives 0. Callers compare with == 9, so this idiom, used
// throughout the file, breaks if printError ever returns anything else.
int missingValue(const PxkCommand &command) {
  return printError("%s needs its value first: %s\n", command.word, command.usage) + 9;
}

// One source of names is enough: a root folder, explicit files, standard input, the command chain
// or a file list. parseTree and filterCommand ask this after the folder parser has run, since that
// is what fills the roots.
bool namesGiven() {
  return gFileSet.rootCount() > 0 || gExplicitFiles.size() > 0 || gNamesFromStdin || gCommandChain.useFiles ||
         gOptions.fileListGiven;
}

// The command's own options and the general options (which may stand anywhere) out, the rest
// to the library's folder parser. A command that changes files gets no current folder by
// default: it must be given its names, and every name given must be there.
int parseTree(const PxkCommand &command, int count, char **arguments, OptionTaker take) {
  // Left over from an earlier command, the value would make takeFirstValue pass over the new one
  // and treat it as a folder.
  gFirstValue = nullptr;
  gOptions.tool.writesFiles = (command.flags & kLinksLeft) != 0;
  // The extra slot keeps a null pointer behind the last argument kept, and makes the request
  // non-zero when there are no arguments. Only pointers are stored; the strings stay in the
  // caller's array.
  char **rest = static_cast<char **>(calloc(static_cast<size_t>(count) + 1, sizeof(char *)));
  if (!rest) return printError("out of memory\n") + 9;
  int kept = 0, rc = 0;
  for (int i = 0; i < count && !rc; i++) {
    // The command's own options are tried first, so they win over a general option of the same
    // name. Both takers get the address of i and may move it onto the value of an option, which
    // the loop's i++ then passes.
    int taken = take ? take(arguments, count, &i) : 0;
    if (!taken && arguments[i][0] == '-' && processGeneralOption(arguments, count, &i, false))
      taken = gOptionError ? 9 : 1;
    // A 9 counts as taken, so the bad argument is not kept and the loop condition ends the scan.
    // For a general option, the 9 comes from gOptionError, because the return value of
    // processGeneralOption alone does not tell success from error.
    if (taken == 9) rc = 9;
    if (!taken) rest[kept++] = arguments[i];
  }
  // For example, "pxk list" without arguments may fall back to the current folder, while "pxk
  // detab" gets no automatic root, ends the parse with no names and is stopped by the namesGiven
  // test.
  bool namesNeeded = command.flags & kNamesNeeded;
  // Names from standard input are walked with the masks of the first root, which no walk enters.
  int flags = kParamAutoMasks | kParamCommandMode | (namesNeeded && !gNamesFromStdin ? 0 : kParamAutoRoot);
  // With rc already set the folder parser is not run, so a second error line for the same command
  // line is avoided. The array is freed either way.
  if (!rc) rc = processDirParms(command.word, kept, rest, 0, flags, nullptr, nullptr);
  free(rest);
  if (!rc && namesNeeded && !namesGiven())
    rc = printError("%s changes files: name the folder or the files to work on (\".\" is the current folder).\n",
                    command.word) +
         9;
  // Checked last, because the named paths are known only after the folder parser. Its result
  // becomes the result of the parse, so a non-zero value keeps the walk from starting.
  return rc ? rc : checkNamedPaths();
}

// Walk results below 9 come back as 0, so a caller that wants to report failed files with 1 must
// learn of them elsewhere, as freezeCommand does from the counts in gBackup. The totals are
// required by walkAllTrees and dropped here.
int walkAll(int code) {
  int files = 0, dirs = 0;
  int64_t bytes = 0;
  return walkAllTrees(code, &files, &dirs, &bytes) >= 9 ? 9 : 0;
}

// The common path of the tree commands: parse, prepare, walk, where the first non-zero result ends
// it. The preparer sees every option already set, so it can judge the command line as a whole,
// wherever an option stood.
int walkTree(const PxkCommand &command, int count, char **arguments, OptionTaker take,
             WalkPreparer prepare = nullptr) {
  int rc = parseTree(command, count, arguments, take);
  if (!rc && prepare) rc = prepare(command);
  return rc ? rc : walkAll(command.code);
}

// The first argument that is no option names the output; the rest is the walk's.
int runWithOutput(const PxkCommand &command, int count, char **arguments, OptionTaker take) {
  // A lone "-" has no second character and so counts as the output name, not as an option. For
  // "-rel list.md5 src" the loop stops at index 1.
  int at = 0;
  while (at < count && arguments[at][0] == '-' && arguments[at][1]) at++;
  if (at == count) return missingValue(command);
  const char *output = arguments[at];
  // The output name is closed up in place: "-rel list.md5 src" becomes "-rel src". The last slot
  // still holds its old pointer, so parseTree must get count - 1, or the last argument would be
  // read twice.
  for (int k = at; k + 1 < count; k++) arguments[k] = arguments[k + 1];
  int rc = parseTree(command, count - 1, arguments, take);
  // Decided after the parse, because "-sim" may stand behind the output name. An output that is
  // "-" already needs no note.
  if (!rc && gOptions.simulate && strcmp(output, "-")) {
    printNote("-sim: %s is not written, its lines go to standard output.\n", output);
    output = "-";
  }
  // The output is opened only when the command line was accepted, so a mistyped option does not
  // touch an existing list. The walk's code goes through closeToolOutputFile, which gives the
  // final result; a failed open skips both walk and close.
  if (!rc) rc = openToolOutputFile(output);
  return rc ? rc : closeToolOutputFile(walkAll(command.code));
}

int takeMd5Options(char **arguments, int, int *index) {
  return flagOption(arguments[*index], "-rel", &gOptions.tool.md5RelativeNames);
}

int md5GenToCommand(const PxkCommand &command, int count, char **arguments) {
  return runWithOutput(command, count, arguments, takeMd5Options);
}

// A length of 0 stands for a text that ends with its zero byte.
int writeSnapLine(const char *text, int length, bool addLineEnd) {
  // The output is asked for on each call and not kept, so the sink can be installed before the
  // file is open.
  FILE *out = toolOutput();
  // With a length given, fwrite copies zero bytes inside the text too; fputs would stop at the
  // first one.
  if (length > 0)
    fwrite(text, 1, static_cast<size_t>(length), out);
  else
    fputs(text, out);
  if (addLineEnd) fputs(gOptions.lineEndText, out);
  return 0;
}

// The sink must be in place before the walk inside runWithOutput begins to deliver lines. It is
// not put back afterwards.
int snapToCommand(const PxkCommand &command, int count, char **arguments) {
  gLineSink = writeSnapLine;
  return runWithOutput(command, count, arguments, nullptr);
}

// Shared by detab, entab and scantab, which differ in the walk code of their table entry. Each
// therefore accepts the options of the others here, whatever its usage line shows.
int takeTabOptions(char **arguments, int, int *index) {
  const char *argument = arguments[*index];
  ToolOptions &t = gOptions.tool;
  // A non-zero rc is either 1 (taken) or 9 (refused), and both end the search; only 0 goes on to
  // the next option.
  if (int rc = numberOption(argument, "-tab=", &t.toolTabSize, 1, 64)) return rc;
  if (int rc = numberOption(argument, "-indent=", &t.tabScanWanted, 3, 8)) return rc;
  return flagOption(argument, "-list", &t.tabListOnly) || flagOption(argument, "-all", &t.tabScanAll);
}

int tabCommand(const PxkCommand &command, int count, char **arguments) {
  return walkTree(command, count, arguments, takeTabOptions);
}

// "-size" lowers the mode from 2, which listCommand sets before the parse, to 1. Setting the
// default after the parse would undo the option.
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
  // The word after "-pat" is taken as it is, even when it begins with "-", and the index is moved
  // onto it so that parseTree does not read it again.
  if (!strcmp(argument, "-pat")) {
    if (*index + 1 >= count) return printError("missing parameter after option -pat\n") + 9;
    gGrepPatterns.addText(arguments[++*index]);
    return 1;
  }
  if (!strcmp(argument, "-count")) {
    // Both flags go together: the count is a variation of the names-only output.
    gOptions.namesOnly = gOptions.tool.findCountHits = 1;
    return 1;
  }
  if (flagOption(argument, "-lnum", &gOptions.tool.findLineNumbers)) return 1;
  // As soon as a pattern exists, plain words belong to the file set. "find -pat a src" searches
  // src for "a", while in "find src -pat a" the word "src" comes first and becomes a pattern
  // itself, so "-pat" must stand before the folder.
  if (gGrepPatterns.hasText(0)) return 0;
  return takeFirstValue(arguments, index) ? (gGrepPatterns.addText(gFirstValue), 1) : 0;
}

// Run as a preparer, since only the whole command line shows whether a pattern came, either as the
// first plain word or through "-pat". Without one the walk does not start.
int checkFindPatterns(const PxkCommand &command) { return gGrepPatterns.hasText(0) ? 0 : missingValue(command); }

int findCommand(const PxkCommand &command, int count, char **arguments) {
  // takeFindOptions uses the presence of a pattern to tell text from folder, so patterns of an
  // earlier command would turn the new text into a folder name.
  gGrepPatterns.clear();
  return walkTree(command, count, arguments, takeFindOptions, checkFindPatterns);
}

// The first plain word is the command template and later ones are left for the folder parser. A
// stop code of 0 is refused, since it would stop at a command that succeeded.
int takeRunOptions(char **arguments, int, int *index) {
  const char *argument = arguments[*index];
  if (flagOption(argument, "-echo", &gOptions.tool.runEcho)) return 1;
  if (int rc = numberOption(argument, "-stopcode=", &gOptions.tool.runStopCode, 1, INT32_MAX)) return rc;
  return takeFirstValue(arguments, index);
}

// Moves the template from the parse into the options the walk reads. A missing template is stored
// as null, but then the result is 9 and no walk follows.
int setRunTemplate(const PxkCommand &command) {
  gOptions.tool.runTemplate = gFirstValue;
  return gFirstValue ? 0 : missingValue(command);
}

int runCommand(const PxkCommand &command, int count, char **arguments) {
  return walkTree(command, count, arguments, takeRunOptions, setRunTemplate);
}

int lineEndCommand(const PxkCommand &command, int count, char **arguments) {
  // 1 means LF and 2 means CR LF. The position is compared, not just the presence: "crlf-to-lf"
  // begins with "crlf" and gives 1, while in "lf-to-crlf" it is found at offset 6 and gives 2.
  // "remcr" gives 1 and "addcr" falls through to 2. A new alias has to fit this test.
  gOptions.tool.lineEndMode = strstr(command.word, "crlf") == command.word || !strcmp(command.word, "remcr") ? 1 : 2;
  gOptions.tool.copyVerb = command.word;
  return walkTree(command, count, arguments, nullptr);
}

int takeHexOptions(char **arguments, int, int *index) {
  const char *argument = arguments[*index];
  ToolOptions &t = gOptions.tool;
  if (int rc = numberOption(argument, "-mode=", &t.hexMode, 0, 4)) return rc;
  if (int rc = numberOption(argument, "-width=", &t.hexLineBytes, 1, 4096)) return rc;
  // Start and length are each held to half the int64_t range, so their sum cannot overflow. In
  // practice the limit of eighteen digits in numberOption is reached first.
  if (int rc = numberOption(argument, "-start=", &t.hexStart, 0, INT64_MAX / 2)) return rc;
  if (int rc = numberOption(argument, "-len=", &t.hexLength, 0, INT64_MAX / 2)) return rc;
  return flagOption(argument, "-wide", &t.hexWide);
}

int hexDumpCommand(const PxkCommand &command, int count, char **arguments) {
  return walkTree(command, count, arguments, takeHexOptions);
}

// Goes past parseTree altogether: runReplaceCommand reads the arguments itself, so the flags of
// the two table entries stay 0.
int replaceCommand(const PxkCommand &, int count, char **arguments) { return runReplaceCommand(count, arguments); }

// As a preparer it runs after the parse and before the first file, so "-yes" counts wherever it
// stands. It only ever turns simulation on: "-sim" together with "-yes" still simulates.
int simulateWithoutYes(const PxkCommand &) {
  if (!gOptions.assumeYes) gOptions.simulate = 1;
  return 0;
}

// Nothing is removed without "-yes"; "rmtree" takes the emptied folders as well.
int deleteCommand(const PxkCommand &command, int count, char **arguments) {
  // Set before the parse, which is enough because the options are only added to from here on.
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
  // Besides the filter settings this yields three positions: how many leading arguments are filter
  // entries, the input file if one was named, and the index of the first file-set option, which
  // stays -1 without one. They choose among the three ways below.
  if (checkFilterOptions(arguments, count, 0, &patterns, gFilterOptions, &input, &fileSet, command.word)) return 9;
  // The filter keeps a pointer to the arguments and the range from 0 to patterns, not a parsed
  // copy at this point, so the array must stay unchanged until the filtering is done.
  gFilterOptions.arguments = arguments;
  gFilterOptions.start = 0;
  gFilterOptions.count = patterns;
  gOptions.tool.writesFiles = gFilterOptions.write;
  // A file set takes precedence over a single input. The folder parser starts at index fileSet, so
  // it does not see the filter entries before it.
  if (fileSet >= 0) {
    // With "-write" no current folder is supplied, the same rule parseTree keeps for commands that
    // need names. Reading alone may fall back to it.
    int flags = kParamAutoMasks | kParamCommandMode | (gFilterOptions.write ? 0 : kParamAutoRoot);
    if (processDirParms(command.word, count, arguments, fileSet, flags, nullptr, nullptr)) return 9;
    if (!namesGiven())
      return printError("%s -write changes files: name the folder with -dir (\".\" is the current folder).\n",
                        command.word) +
             9;
    return checkNamedPaths() ? 9 : walkAll(command.code);
  }
  if (input) {
    // "filt" on one file prints plain lines, as it does for standard input; the other words keep
    // the file name.
    if (!strcmp(command.word, "filt")) gFilterOptions.showFileNames = 0;
    // The single file goes through the same walk as a tree: the set is emptied first, so that
    // nothing but this one explicit file is visited, and checkNamedPaths stops the run if the name
    // fails its check.
    resetFileSet();
    Coi *item = new Coi(input, nullptr);
    gExplicitFiles.add(item, -1);
    Coi::destroy(item);
    return checkNamedPaths() ? 9 : walkAll(command.code);
  }
  // Standard input has no file that could be replaced, so the combination ends before a line is
  // read.
  if (gFilterOptions.write) return printError("-write needs a file, not standard input.\n") + 9;
  return filterFile(nullptr, stdin, nullptr, -1, nullptr) >= 9 ? 9 : 0;
}

int gFreezeMode = 0;  // 1 copy, 2 zip

int takeBackupOptions(char **arguments, int, int *index) {
  const char *argument = arguments[*index];
  if (!strcmp(argument, "-copy") || !strcmp(argument, "-zip")) {
    // The letter after the dash is enough here, since only "-copy" and "-zip" get this far. When
    // both are given the last one wins.
    gFreezeMode = argument[1] == 'c' ? 1 : 2;
    return 1;
  }
  return flagOption(argument, "-update", &gOptions.tool.freezeUpdateOnly);
}

// Only a run that can start writes its lists; each is put in place when the run ends.
struct FreezeLists {
  FileRewrite files[5];

  // names and lists run in parallel: entry i of one belongs to entry i of the other and to
  // files[i]. gBackup.target must already end with its backslash, as the name is simply appended:
  // "d:\bak\" gives "d:\bak\content.md5". An error returns at once, and the lists opened so far
  // are not committed.
  int open() {
    const char *names[] = {"content.md5", "archive.md5", "times.txt", "dirtimes.txt", "restore.bat"};
    FILE **lists[] = {&gBackup.contentMd5List, &gBackup.archiveMd5List, &gBackup.timeSizeList, &gBackup.dirTimeList,
                      &gBackup.restoreScript};
    for (int i = 0; i < 5; i++) {
      char name[4200];
      snprintf(name, sizeof name, "%s%s", gBackup.target, names[i]);
      // A refusal of any kind is raised to at least 9, because the backup cannot run without all
      // its lists.
      if (int rc = refuseRewrite(name)) return rc < 9 ? 9 : rc;
      if (!(*lists[i] = files[i].open(name, "wb"))) return printError("cannot write: %s\n", name) + 9;
    }
    return 0;
  }
  // The loop goes on after a failure, so one bad list does not hold back the others.
  int commit() {
    int rc = 0;
    for (FileRewrite &file : files)
      if (file.commit()) rc = printError("cannot write the backup lists fully\n") + 9;
    // The stream pointers in gBackup belong to the files committed here, so they are dropped with
    // the rest of the state. This also clears the failure counts, which a caller must read
    // beforehand.
    gBackup = BackupRun();
    return rc;
  }
};

// The backup packs with the zip program or copies with xcopy; without one it cannot start.
int freezeCommand(const PxkCommand &command, int count, char **arguments) {
  // The target is the tail of the word, so command.word must be the word as typed:
  // "freezeto=d:\bak" gives "d:\bak". With the bare word of the table the target is empty and the
  // usage line is shown.
  const char *target = command.word + strlen("freezeto=");
  if (!target[0]) return missingValue(command);
  gFreezeMode = 0;
  int rc = parseTree(command, count, arguments, takeBackupOptions);
  if (rc) return rc;
  // From here to the creation of the target, each check ends the run before the backup folder is
  // touched. A mode must be named outright; there is no default.
  if (!gFreezeMode) return printError("freezeto= needs -zip or -copy: %s\n", command.usage) + 9;
  if (gOptions.simulate) return printError("freezeto= cannot simulate a backup: nothing was written.\n") + 9;
  // The declaration in the condition ends the loop at the first null root. Single files cannot be
  // backed up, so one root that is no folder refuses the whole run.
  for (int i = 0; const char *root = gFileSet.rootPathAt(i); i++)
    if (!isDirectory(root)) return printError("freezeto= backs up folders: %s is none\n", root) + 9;
  if (gFileSet.setRootCommand(gFreezeMode)) return 9;
  char probe[4106];
  // The probe file goes to the TEMP folder, or to the current one when TEMP is not set, and is
  // deleted whether or not the program was found.
  snprintf(probe, sizeof probe, "%s\\pxk-probe.txt", getenv("TEMP") ? getenv("TEMP") : ".");
  bool copy = gFreezeMode == 1;
  int found = copy ? probeXcopy(probe, "XCOPY") : probeZip(probe);
  deleteFile(probe);
  if (found) return printError("freezeto= needs %s on PATH, which was not found or cannot be used.\n",
                               copy ? "xcopy.exe" : "zip.exe") + 9;
  // A target that exists already is accepted, so a later backup can go into the same folder; any
  // other failure of createFolder ends the run.
  if (createParentDirs(target) || (!createFolder(target) && GetLastError() != ERROR_ALREADY_EXISTS))
    return printError("cannot create: %s\n", target) + 9;
  // The state is reset before the target is set, since the reset would wipe it, and the target
  // before lists.open, which builds the file names from it. The backslash is added only when
  // absent.
  gBackup = BackupRun();
  snprintf(gBackup.target, sizeof gBackup.target, "%s%s", target, endsWithBackslashChar(target) ? "" : "\\");
  FreezeLists lists;
  if ((rc = lists.open())) return rc;
  rc = walkAll(command.code);
  // Read before commit, which resets gBackup. The lists are committed even after a failed walk. A
  // failed commit or walk gives 9, failed files or copies give 1, otherwise the result is 0.
  bool failed = gBackup.failures || gBackup.copyFailures;
  rc = lists.commit() ? 9 : rc;
  return rc ? rc : failed ? 1 : 0;
}

int md5CheckCommand(const PxkCommand &command, int count, char **arguments) {
  const char *list = nullptr, *base = nullptr;
  for (int i = 0; i < count; i++) {
    if (getOptionValue(arguments, count, &i, "-base", &base)) continue;
    // The upper limit leaves room for n + 1, the step between checked lines, in an int: "-skip=2"
    // checks every third line.
    if (int rc = numberOption(arguments[i], "-skip=", &gOptions.tool.md5SkipCount, 0, INT32_MAX - 1)) {
      if (rc == 9) return rc;
      continue;
    }
    if (processGeneralOption(arguments, count, &i, false)) continue;
    // Whatever no option took is the list; with several such words the last one counts.
    list = arguments[i];
  }
  if (!list) return missingValue(command);
  char *text = loadFile(list, false);
  if (!text) return 9;
  int rc = md5Verify(text, base);
  free(text);
  // Any non-zero result of the check becomes 1, which keeps 9 for a command that could not run,
  // such as a list that cannot be loaded.
  return rc ? 1 : 0;
}

// Only two files that can be read whole are compared; anything else is no answer at all.
int md5CompareCommand(const PxkCommand &command, int count, char **arguments) {
  if (count != 2) return missingValue(command);
  uint8_t digests[2][16];
  for (int i = 0; i < 2; i++) {
    // Folders are refused by name before the digest is tried, which gives a clearer line than a
    // failed read. Both digests must exist before anything is printed, so an error leaves no half
    // answer on standard output.
    if (isDirectory(arguments[i])) return printError("%s is a folder: md5cmp compares two files\n", arguments[i]) + 9;
    if (md5OfFileToBuffer(arguments[i], digests[i])) return printError("cannot read: %s\n", arguments[i]) + 9;
  }
  bool same = !memcmp(digests[0], digests[1], 16);
  for (int i = 0; i < 2; i++) printf("%s %s\n", digestHex(digests[i]), arguments[i]);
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

// The whole file, or null after its line.
char *loadNamedFile(const char *name, int64_t *size) {
  // The extra line is printed only when the name does not exist. A caller just has to test for
  // null, and frees the bytes otherwise.
  char *bytes = loadFileWithSize(name, size);
  if (!bytes && !fileExists(name, false)) printError("no such file: %s\n", name);
  return bytes;
}

int base64Command(const PxkCommand &command, int count, char **arguments) {
  const char *name = nullptr;
  uint8_t decode = 0;
  int lineLength = 76;
  for (int i = 0; i < count; i++) {
    if (flagOption(arguments[i], "-decode", &decode)) continue;
    // Four characters are one base64 group, the shortest line that can hold one whole.
    if (int rc = numberOption(arguments[i], "-line=", &lineLength, 4, 1000000)) {
      if (rc == 9) return rc;
      continue;
    }
    name = arguments[i];
  }
  if (!name) return missingValue(command);
  // A negative size means the file could not be measured, so it is not opened at all, and the
  // error line then depends on whether the name exists.
  int64_t size = getFileSize(name);
  FILE *file = size < 0 ? nullptr : openFile(name, "rb");
  if (!file) return printError(fileExists(name, false) ? "cannot read.5: %s\n" : "no such file: %s\n", name) + 9;
  FileCloseGuard closeFile(file);
  // The limit is 1073741823 bytes. They encode to 1431655764 characters, and with a CR LF after
  // every group of four the total is 2147483646, which still fits an int. The guard above closes
  // the file on this return and the next.
  if (size > 0x3fffffff) return printError("file too large: %s\n", name) + 9;
  return decode ? base64DecodeFile(file, name) : base64EncodeFile(file, lineLength);
}

// After an overflow nothing is printed: a cut text would pass for the whole one.
int urlCommand(const PxkCommand &command, int count, char **arguments) {
  // The text must be a single argument, so one that holds blanks has to be quoted.
  if (count != 1) return missingValue(command);
  if (!strcmp(command.word, "urldec")) {
    // Decoded in place, as the result is not longer than the text. It is printed even when rc is
    // not 0, since a pair that could not be decoded stays readable, and rc becomes the exit code.
    int rc = decodeUrl(arguments[0]);
    printf("%s\n", arguments[0]);
    return rc;
  }
  // At three characters for a byte, as in "%20", a text of 4099 bytes takes 12297 and its end,
  // which fits.
  char out[12300];
  if (int rc = encodeUrl(arguments[0], out, sizeof out)) return rc;
  printf("%s\n", out);
  return 0;
}

// Under "-sim" the join is only tested: nothing is written.
int joinCommand(const PxkCommand &command, int count, char **arguments) {
  const char *first = nullptr, *out = nullptr, *md5 = nullptr;
  uint8_t test = 0;
  for (int i = 0; i < count; i++) {
    // The tests run from left to right and stop at the first that takes the argument, so the
    // options of join come before the general ones. getOptionValue may move i onto the value. What
    // nothing takes is the first part's name, the last such word counting.
    if (getOptionValue(arguments, count, &i, "-out", &out) || getOptionValue(arguments, count, &i, "-md5", &md5) ||
        flagOption(arguments[i], "-test", &test) || processGeneralOption(arguments, count, &i, false))
      continue;
    first = arguments[i];
  }
  if (!first) return missingValue(command);
  // out and md5 stay null when not given.
  return joinPartFiles(first, out, test || gOptions.simulate, md5);
}

int clipboardCommand(const PxkCommand &command, int count, char **arguments) {
  if (count != 1) return missingValue(command);
  char *text = loadFile(arguments[0], false);
  if (!text) return 9;
  // The text is released whatever the clipboard call returned, and that result is passed on.
  int rc = putClipboardText(text);
  free(text);
  return rc;
}

// A file as C source; "-pack" stores it run-length packed with the unpacker beside it.
int sourceCommand(const PxkCommand &command, int count, char **arguments) {
  // "data" names the array unless "-name" replaces it. The loop body is one condition: an argument
  // that none of the three options takes becomes the file name, and a later one replaces an
  // earlier.
  const char *name = nullptr, *block = "data";
  uint8_t pack = 0, hex = 0;
  for (int i = 0; i < count; i++)
    if (!flagOption(arguments[i], "-pack", &pack) && !flagOption(arguments[i], "-hex", &hex) &&
        !getOptionValue(arguments, count, &i, "-name", &block))
      name = arguments[i];
  if (!name) return missingValue(command);
  int64_t size = 0;
  char *bytes = loadNamedFile(name, &size);
  if (!bytes) return 9;
  int rc = writeCSource(reinterpret_cast<uint8_t *>(bytes), size, pack != 0, block, hex != 0);
  free(bytes);
  return rc;
}

}  // namespace

// The number after the word is the code handed to the walk, and words with the same number share
// one operation, such as find and grep. It is 0 for commands that do not walk a tree. The flags
// act through parseTree, so the filter commands, which call the folder parser themselves, set
// writesFiles on their own. The entry with a null word ends the search and must stay last.
const PxkCommand kPxkCommands[] = {
    {"md5gento", 1, 0, md5GenToCommand, "pxk md5gento list.md5|- [-rel] folder [masks]",
     "  writes one line \"digest *name\" per file (\"-\": standard output); the list file itself is\n"
     "  never listed. -rel writes the names below the folder.\n"},
    {"md5check", 0, 0, md5CheckCommand, "pxk md5check list.md5 [-base folder] [-skip=n]",
     "  checks every file of a list that md5gento wrote and names each file that fails (changed,\n"
     "  missing or unreadable, or a line that is no digest). -base reads the names below the\n"
     "  folder; -skip=n checks only every (n+1)-th line.\n"},
    {"md5cmp", 0, 0, md5CompareCommand, "pxk md5cmp file1 file2",
     "  the digests of two files and \"same\" (exit 0) or \"different\" (exit 1); a missing file or a\n"
     "  folder is an error (exit 9).\n"},
    {"md5lines", 0, 0, md5LinesCommand, "pxk md5lines file",
     "  the exclusive-or of the MD5 digests of the file's lines (line ends left out, \\ read as /):\n"
     "  the same lines in any order give the same digest.\n"},
    {"snapto", 2, 0, snapToCommand, "pxk snapto out.txt|- folder [masks]",
     "  writes the text files of the tree into one snapfile, each behind a header line with its\n"
     "  name; binary files are left out. The output file itself is never taken.\n"},
    {"detab", 4, kNamesNeeded | kLinksLeft, tabCommand, "pxk detab [-yes] [-tab=n] [-list] folder [masks]",
     "  turns tabs into blanks up to the next multiple of -tab=n (1 to 64, default 8). Without -yes\n"
     "  it only reports; -list lists the files that hold tabs. Binary and UTF-16 files are skipped.\n"},
    {"entab", 5, kNamesNeeded | kLinksLeft, tabCommand, "pxk entab [-yes] [-tab=n] folder [masks]",
     "  turns runs of blanks that end at a tab stop into tabs. Without -yes it only reports.\n"
     "  Binary and UTF-16 files are skipped.\n"},
    {"list", 8, 0, listCommand, "pxk list [-size] folder [masks]",
     "  the names of the files; -size the sizes in megabytes, per file and per folder.\n"},
    {"find", 9, 0, findCommand, "pxk find text|-pat word ... [-lnum] [-count] folder [masks]",
     "  the lines that hold the text, under their file names. The text is literal (no wildcards)\n"
     "  and case-insensitive (-case: exact case); with several -pat words a line must hold all.\n"
     "  -lnum adds line numbers; -count gives the number of such lines per file.\n"},
    {"grep", 9, 0, findCommand, "pxk grep text|-pat word ... [-lnum] [-count] folder [masks]",
     "  the same as find.\n"},
    {"run", 11, 0, runCommand, "pxk run \"command #qfile\" [-sim] [-echo] [-stopcode=n] folder [masks]",
     "  runs the command once per file through the command processor, # tokens replaced (below),\n"
     "  each name in quotes; a name that holds a quote or one of & | < > ^ % ! is skipped. -sim\n"
     "  prints the commands only; a command's own exit code is reported, not counted as a failure;\n"
     "  -stopcode=n stops at the first command that returns n or more (exit 9).\n"},
    {"lf-to-crlf", 12, kNamesNeeded | kLinksLeft, lineEndCommand, "pxk lf-to-crlf folder [masks] [-to pattern]",
     "  rewrites every line end as CR LF (a last line gets one too). A file already so is left\n"
     "  as it is; binary and UTF-16 files are skipped. -to writes copies (# tokens below).\n"},
    {"crlf-to-lf", 12, kNamesNeeded | kLinksLeft, lineEndCommand, "pxk crlf-to-lf folder [masks] [-to pattern]",
     "  the same with LF line ends.\n"},
    {"addcr", 12, kNamesNeeded | kLinksLeft, lineEndCommand, "pxk addcr folder [masks] [-to pattern]",
     "  the same as lf-to-crlf.\n"},
    {"remcr", 12, kNamesNeeded | kLinksLeft, lineEndCommand, "pxk remcr folder [masks] [-to pattern]",
     "  the same as crlf-to-lf.\n"},
    {"hexdump", 17, 0, hexDumpCommand, "pxk hexdump [-mode=0..4] [-width=n] [-start=n] [-len=n] [-wide] file|folder",
     "  mode 0 hex and characters with offsets, 1 hex digits, 2 0x lists, 3 decimal lists, 4 the\n"
     "  text bytes; -width=n bytes a line (modes 1 to 4), -start=n and -len=n the part dumped.\n"},
    {"rep", 21, 0, replaceCommand, "pxk rep [-yes] [-sim] [-case] -bylist patterns.txt file ... [-to target]",
     "  the same as replace.\n"},
    {"replace", 21, 0, replaceCommand, "pxk replace [-yes] [-sim] [-case] -bylist patterns.txt file ... [-to target]",
     "  replaces text or bytes in the named files; without -yes it only counts the hits. The list\n"
     "  has one pattern a line, /from/to/ (the first character is the delimiter); after a line\n"
     "  \":binary\" the sides are hex pairs (/0d0a/0a/), after \":text\" text again. Text matches\n"
     "  literally and case-insensitively (-case: exact); with -spat \\t \\n \\r \\q \\\\ and \\xnn are\n"
     "  escapes. A text pattern that changes the length skips binary files. -to writes the result\n"
     "  of one file to target and leaves the file as it is.\n"},
    {"scantab", 25, 0, tabCommand, "pxk scantab [-all] [-indent=n] folder [masks]",
     "  the files that hold tabs; -indent=n (3 to 8) only those indented by n blanks.\n"},
    {"filt", 26, 0, filterCommand, "pxk filt [entries] [file] (standard input without a file)",
     "  filters the lines of one file, or of standard input. Entries (a pattern may hold * and ?):\n"
     "  -+pat a line holding pat passes (several: any of them), ++pat every line must hold it,\n"
     "  -!pat drops lines holding it, -ls+pat / -le+pat at the line start / end, -no-empty-lines,\n"
     "  -unique, -inc start to end (only these blocks), -cut start to end (not these),\n"
     "  -rep /from/to/ (replace in passing lines), -lnum, -count. Without entries every line passes.\n"},
    {"ffilt", 26, 0, filterCommand, "pxk ffilt [entries] [-write [-yes]] -dir folder -file masks",
     "  the filter over a tree, which is named with -dir and -file (not as folder and masks).\n"
     "  -write rewrites each changed file with its passing lines; -bin takes binary files too.\n"},
    {"filefilt", 26, 0, filterCommand, "pxk filefilt [entries] [-write [-yes]] -dir folder -file masks",
     "  the same as ffilt.\n"},
    {"del", 27, kNamesNeeded, deleteCommand, "pxk del [-yes] [-withdirs] folder [masks]",
     "  deletes the files (-withdirs also the folders emptied); without -yes it only shows them.\n"
     "  A read-only file loses its read-only attribute and is deleted. A link is removed itself,\n"
     "  never what it points to.\n"},
    {"rmtree", 27, kNamesNeeded, deleteCommand, "pxk rmtree [-yes] folder",
     "  del -withdirs of the whole tree.\n"},
    {"freezeto=", 10, 0, freezeCommand, "pxk freezeto=target -dir folder -zip|-copy [-update]",
     "  backs the tree up into target: each folder packed by zip.exe (-zip) or copied by\n"
     "  xcopy.exe (-copy), with lists of digests, times and a restore script; -update only the\n"
     "  folders changed since the last backup.\n"},
    {"base64", 0, 0, base64Command, "pxk base64 [-decode] [-line=n] file",
     "  encodes the file (-line=n characters a line, default 76) or decodes it to standard output;\n"
     "  bytes that are not base64 are named and give exit 1.\n"},
    {"urlenc", 0, 0, urlCommand, "pxk urlenc text", "  the text with its special characters as %XX.\n"},
    {"urldec", 0, 0, urlCommand, "pxk urldec text", "  the text with its %XX codes decoded.\n"},
    {"join", 0, 0, joinCommand, "pxk join name.part001 [-out file] [-test] [-md5 digest]",
     "  joins name.part001, name.part002 ... into name (or -out file); -test and -sim only read\n"
     "  them, -md5 checks the result. A missing part ends the join and is named.\n"},
    {"toclip", 0, 0, clipboardCommand, "pxk toclip file", "  puts the file's text on the clipboard.\n"},
    {"csource", 0, 0, sourceCommand, "pxk csource [-pack] [-hex] [-name block] file",
     "  the file as a C array; -pack run-length packed with its unpacker.\n"},
    {nullptr, 0, 0, nullptr, nullptr, nullptr}};

// Shared by all commands. Its line on commands that refuse to start without a folder describes
// kNamesNeeded in parseTree and the "-write" test in filterCommand, so a change there has to be
// made here too.
const char kPxkGeneralHelp[] =
    "folders and masks: folder [masks], or -dir folder [-dir ...] -file masks; without a folder the\n"
    "  commands that only read take the current one, those that change files refuse to start.\n"
    "  Masks match file names, ignoring case: .txt takes the names that end in .txt, *.txt those\n"
    "  that hold .txt anywhere (a.txt.bak too), txt those that hold txt, a*.txt those that hold a\n"
    "  and end in .txt; ? is any one character, and !.bak leaves names that end in .bak out.\n"
    "  Names may be written with / as well, and Unix paths (/home/me/src) work. A name the code\n"
    "  page cannot hold is refused as an argument and passed over with a line in a walk.\n"
    "general options, anywhere: -yes apply changes, -sim change nothing, -quiet, -verbose, -case,\n"
    "  -hid take hidden files and folders (otherwise passed over and counted), -arc walk into zip\n"
    "  and tar archives as folders, -norec no subfolders, -text or -bin only text or binary files,\n"
    "  -since date, -before date, -flist file (the names to work on, one a line), -i (the names\n"
    "  from standard input), -to pattern (an output name per file), -tofile name (one output).\n"
    "# tokens of run and -to: #file the name, #relfile its last part, #base that without its\n"
    "  extension, #ext the extension, #path the folder (\".\" for none); #qfile, #qrelfile, #qbase,\n"
    "  #qext, #qpath the same in quotes. With -rel #file is the name below the folder, so\n"
    "  -rel -to \"out\\#file\" keeps sub-folders apart; two files are never written to one output.\n"
    "A command that changes files leaves read-only files and links alone with a line, writes each\n"
    "file through a temporary file that replaces it only when complete, and never follows a\n"
    "folder link out of the tree.\n"
    "exit code: 0 every file handled, 1 a file failed, 9 the command could not run.\n";

// Returns the table's own entry, or null for an unknown word. For a word with a value the entry
// still holds only "freezeto=", so the caller has to pass freezeCommand an entry whose word is the
// typed one.
const PxkCommand *findPxkCommand(const char *word) {
  for (const PxkCommand *command = kPxkCommands; command->word; command++) {
    // A word that ends in "=" is matched as a prefix, so "freezeto=d:\bak" is found; the others
    // must match whole, and "finds" is not taken for "find". Looking at the last character
    // requires that no word in the table is empty.
    bool prefix = command->word[strlen(command->word) - 1] == '=';
    if (prefix ? startsWith(word, command->word) : !strcmp(word, command->word)) return command;
  }
  return nullptr;
}
