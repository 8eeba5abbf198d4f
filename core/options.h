/*
 * Declares a plain record of settings, its two global copies and the free functions over them. The
 * defaults stand beside the fields, so Options() is a ready record and reset() works by assigning
 * one. Writing a field directly changes one record only; the set functions are for values that
 * must reach the defaults too.
 */
#pragma once
// The library's option record, held twice: the current options every part reads and the
// defaults that the setters write as well (the latter also keeps process-wide flags).
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "core/status.h"
#include "core/tool_options.h"

// Copies are memberwise: the pointers are shared between copies, and the record neither frees nor
// closes what they point to.
struct Options {
  // Nonzero makes the parameter parser trace its tokens and layers.
  int32_t debug = 0;
  int32_t memCheck = 0;
  int32_t verbose = 0;
  // Keeps the parameter parser from adding the automatic root and masks.
  uint8_t fileListGiven = 0;
  uint8_t includeHidden = 0;
  int32_t filesCounted = 0;
  int32_t dirsCounted = 0;
  int32_t hiddenSkipped = 0;  // hidden files and folders the walk passed over without -hid
  int32_t snapLineCount = 0;
  uint8_t simulate = 0;
  uint8_t noHeader = 0;
  uint8_t pure = 0;
  const char *toTarget = nullptr;
  uint8_t toIsFile = 0;
  uint8_t relativeNames = 0;
  uint8_t absoluteNames = 0;
  uint8_t slashPatterns = 0;
  uint8_t wildcards = 1;
  uint8_t caseSensitive = 0;
  uint8_t noCase = 0;
  uint8_t noCheck = 0;
  uint8_t noInfo = 0;
  uint8_t noChain = 0;
  uint8_t namesOnly = 0;
  uint8_t assumeYes = 0;
  uint8_t force = 0;
  uint8_t noFileNames = 0;
  uint8_t noWarnings = 0;
  uint8_t noErrors = 0;
  uint8_t noNotes = 0;
  uint8_t nofo = 0;
  uint8_t rawFlags = 0;
  uint8_t broad = 0;
  FILE *redirectFile = nullptr;
  uint8_t listTargets = 0;
  int32_t dirDelay = 0;
  int32_t fileDelay = 0;
  // The lowest result code at which checkStop answers true.
  int32_t stopCode = kStop;
  // Lets checkStop record codes below stopCode too, up to 7.
  uint8_t keepErrorCodes = 0;
  uint8_t firstHit = 0;
  uint8_t withDirs = 0;
  uint8_t justDirs = 0;
  uint8_t snap = 0;
  uint8_t snapWide = 0;
  const char *lineEndText = "\n";
  int32_t snapAttributes = 0;
  uint8_t archivesAsDirs = 0;
  uint8_t includeBinary = 0;
  uint8_t quietArchives = 0;
  // Unlike archivesAsDirs, setArchiveMode writes this in the current record only.
  uint8_t walkArchiveContents = 0;
  uint8_t externalDomains = 0;
  uint8_t archiveSupport = 0;
  uint8_t cacheAll = 0;
  uint8_t recurse = 1;
  uint8_t detectUtf16 = 0;
  uint8_t showSkipped = 0;
  uint8_t dropDuplicates = 1;
  int64_t since = 0;
  int64_t before = 0;
  uint8_t useCTime = 0;
  uint8_t utcTimes = 0;
  // Room for 20 characters and the closing zero.
  char scriptParamPrefix[21] = {};
  int32_t wrapWidth = 0;
  // The value setWrapWidth gives for widths below 80, so it agrees with wrapWidth 0.
  int32_t binaryTextWidth = 80;
  uint8_t rewrap = 0;
  // Either this or noInfo turns isVerboseOutputAllowed off.
  int32_t quiet = 0;
  int32_t fast = 0;
  uint8_t verify = 0;
  uint8_t noProgress = 0;
  uint8_t noText = 0;
  uint8_t test = 0;
  uint8_t textFilesOnly = 0;
  uint8_t binaryFilesOnly = 0;
  uint8_t noIpExpansion = 0;
  uint8_t crashTest = 0;
  uint8_t echoOnError = 0;
  int32_t argCount = 0;
  char **argValues = nullptr;
  // Makes checkStop answer true whatever the code, which then stays out of gHighestCode.
  uint8_t stopAll = 0;
  uint8_t showIp = 0;
  uint8_t justRc = 0;

  // Process-wide flags and counters, kept in gOptionsDefault only.
  uint8_t showRc = 0;
  uint8_t execTime = 0;
  uint8_t cacheStat = 0;
  int32_t binaryTestCount = 0;
  int32_t readCallCount = 0;

  ToolOptions tool;

  void reset();
  // Answers whether a walk must stop after this result; records the code in gHighestCode.
  bool checkStop(int code, uint8_t *stopped = nullptr);
};

extern Options gOptions;
extern Options gOptionsDefault;
// checkStop only ever raises it, and reset() leaves it alone.
extern std::atomic<int> gHighestCode;

void setArchiveSupport(uint8_t on);
void setArchiveMode(uint8_t asDirs, uint8_t walkContents);
void setWithSubdirs(uint8_t on);
void setIncludeHidden(uint8_t on);
void setIncludeBinary(uint8_t on);
void setDetectUtf16(uint8_t on);
void setWrapWidth(int width, uint8_t rewrap);
int getWrapWidths(uint8_t *rewrap);
bool isVerboseOutputAllowed();
int quietLevel();
int fastMode();
bool keepExternalDomains();
bool archivesAsDirs();
