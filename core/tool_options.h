#pragma once
// The switches and counters of the file-tool commands, part of the library's option record.
// The commands' callers set the switches before a walk (their command words lie with the
// callers); the commands count into the counters.
#include <cstdint>

struct ToolOptions {
  // The command writes or deletes files: the walk enters no folder link and leaves each with a
  // line, so nothing outside the named tree changes.
  uint8_t writesFiles = 0;

  // Find: line numbers before hits, every hit line counted under "-names", and what a run saw.
  uint8_t findLineNumbers = 0;
  uint8_t findCountHits = 0;
  uint8_t hitFound = 0;
  int64_t linesRead = 0;

  // Run: the command template with name tokens, and the hints of the token expansion.
  const char *runTemplate = nullptr;
  uint8_t runEcho = 0;
  int32_t runStopCode = 0;  // a return code at or above it stops the walk; 0 never
  uint8_t runDryTest = 0;
  int32_t blankNames = 0;
  int32_t slashNames = 0;
  int32_t nameHints = 0;  // 1 a blank name without quotes in the command, 2 a name with '/'

  // List: 1 size listing, 2 name listing; layout 0, 1, 2, 258 or 513 of the name listing.
  int32_t listMode = 0;
  int32_t listLayout = 0;
  uint8_t listTabs = 0;
  uint8_t listCompactTime = 0;
  int64_t listMinSize = 0;
  char listUnit = 'm';  // 'b' bytes, 'k' kilobytes, else megabytes
  int32_t listSortTime = 0;  // sort keys: above 0 ascending, below 0 descending
  int32_t listSortSize = 0;
  int32_t listSortName = 0;
  uint8_t listNoDirSizes = 0;
  int32_t listColorDepth = 0;
  int32_t listSizeWidth = 12;
  int32_t listedFiles = 0;
  int32_t listedLines = 0;
  int32_t listedDirs = 0;
  int32_t hiddenFiles = 0;
  int32_t hiddenDirs = 0;
  int64_t listedBytes = 0;

  // MD5 lists: verify only every (n + 1)-th line; names below the walk's root.
  int32_t md5SkipCount = 0;
  uint8_t md5RelativeNames = 0;

  // Dependency scan.
  uint8_t depMatchNamePart = 1;
  uint8_t depStripExtension = 0;
  uint8_t depCompact = 0;
  uint8_t depDetail = 0;
  uint8_t depOverflow = 0;
  uint8_t depToChainFiles = 0;
  uint8_t depCollectExts = 0;
  int64_t depMaxFileSize = 314572800;

  // Backup: pack or copy a folder only when something in it changed since the last backup.
  uint8_t freezeUpdateOnly = 0;

  // Line-end copy: bit 1 LF after each line, bit 2 CR LF; the status verb.
  int32_t lineEndMode = 0;
  const char *copyVerb = "copy";

  // Tabs: columns per tab stop, the scan's options, and what the commands counted.
  int32_t toolTabSize = 8;
  uint8_t tabScanAll = 0;
  int32_t tabScanWanted = 0;
  uint8_t tabListOnly = 0;
  uint8_t tooLargeSkipped = 0;
  int32_t tabFiles = 0;
  int64_t tabsReplaced = 0;

  // Delete, name fixing and the version search.
  int32_t deletedFiles = 0;
  int32_t deletedDirs = 0;
  int32_t protectedFiles = 0;
  uint8_t fixLowerCase = 0;
  uint8_t versionNumberOnly = 0;

  // Hex dump: 0 classic, 1 digits, 2 "0x" list, 3 decimal list, 4 text; bit 1 of the comma
  // flags drops the last comma of the last line, bit 2 that of every line.
  uint8_t hexWide = 0;
  int32_t hexMode = 0;
  int32_t hexLineBytes = 0;
  int64_t hexStart = 0;
  int64_t hexLength = 0;
  int32_t hexCommaFlags = 0;
  uint8_t hexMarkLineEnds = 0;
  uint8_t hexCompact = 0;

  // Replace: the hits shown with their surroundings, and the files it changed.
  uint8_t replaceShowHits = 0;
  int32_t replaceContext = 32;
  uint8_t replaceRelativeDistance = 0;
  int32_t filesProcessed = 0;
  int32_t filesChanged = 0;

  // Text filter: binary files it passed over.
  int32_t skippedBinaries = 0;
};
