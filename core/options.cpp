/*
 * Holds the two global option records and the functions over them. The setters write both records,
 * except for walkArchiveContents, which goes to the current one only; the getters read gOptions.
 * checkStop turns a result code into a stop decision and raises gHighestCode on the way.
 */
#include "core/options.h"

#include <initializer_list>

#include "core/init_order.h"

Options gOptions PXK_LIB_GLOBAL;
Options gOptionsDefault PXK_LIB_GLOBAL;
std::atomic<int> gHighestCode(0);

void Options::reset() { *this = Options(); }

bool Options::checkStop(int code, uint8_t *stopped) {
  // stopAll wins over the code, and nothing is recorded then. *stopped is written only here, so
  // the caller clears it beforehand.
  if (stopAll) {
    if (stopped) *stopped = 1;
    return true;
  }
  bool stop = code >= stopCode;
  int recorded = 0;
  // A stopping code is capped at kReported. A lesser one counts only with keepErrorCodes, capped
  // at 7: a 12 below stopCode records 7.
  if (stop)
    recorded = code < kReported ? code : kReported;
  else if (keepErrorCodes)
    recorded = code < 7 ? code : 7;
  if (recorded > gHighestCode.load(std::memory_order_relaxed))
    gHighestCode.store(recorded, std::memory_order_relaxed);
  return stop;
}

void setArchiveSupport(uint8_t on) { gOptions.archiveSupport = gOptionsDefault.archiveSupport = on; }

void setArchiveMode(uint8_t asDirs, uint8_t walkContents) {
  gOptions.archivesAsDirs = gOptionsDefault.archivesAsDirs = asDirs;
  gOptions.walkArchiveContents = walkContents;
}

void setWithSubdirs(uint8_t on) { gOptions.recurse = gOptionsDefault.recurse = on; }

void setIncludeHidden(uint8_t on) { gOptions.includeHidden = gOptionsDefault.includeHidden = on; }

void setIncludeBinary(uint8_t on) { gOptions.includeBinary = gOptionsDefault.includeBinary = on; }

void setDetectUtf16(uint8_t on) { gOptions.detectUtf16 = gOptionsDefault.detectUtf16 = on; }

void setWrapWidth(int width, uint8_t rewrap) {
  // Width 120 gives 108 - 10 = 98; any width below 80, 0 included, gives 80.
  int binaryWidth = width < 80 ? 80 : width * 90 / 100 - 10;
  for (Options *record : {&gOptions, &gOptionsDefault}) {
    record->wrapWidth = width;
    record->binaryTextWidth = binaryWidth;
    record->rewrap = rewrap;
  }
}

int getWrapWidths(uint8_t *rewrap) {
  if (rewrap) *rewrap = gOptions.rewrap;
  return gOptions.wrapWidth;
}

bool isVerboseOutputAllowed() { return !gOptions.quiet && !gOptions.noInfo; }

int quietLevel() { return gOptions.quiet; }

int fastMode() { return gOptions.fast; }

bool keepExternalDomains() { return gOptions.externalDomains; }

bool archivesAsDirs() { return gOptions.archivesAsDirs; }
