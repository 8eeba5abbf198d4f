/*
 * Defines globals shared across the library, fills the case-fold table during static construction
 * and empties caches and lists on request. Shutdown clears the lists and caches first, then
 * releases option and command data, and stops the network last, after the pooled connections were
 * closed.
 */
#include "core/library_startup.h"

#include <cstdlib>

#include "core/command_chain.h"
#include "core/content_cache.h"
#include "core/file_helpers.h"
#include "core/file_set.h"
#include "core/general_options.h"
#include "core/init_order.h"
#include "core/options.h"
#include "core/param_parser.h"
#include "core/printers.h"
#include "net/connection_cache.h"
#include "net/tcp_layer.h"

PXK_LIB_GLOBAL KeyMap gVisitedUrls;
PXK_LIB_GLOBAL CoiTable gListedFiles;
PXK_LIB_GLOBAL StringTable gExitList;
uint8_t gCaseFoldTable[256];

namespace {

struct CaseFoldBuilder {
  CaseFoldBuilder() { buildCaseFoldTable(gCaseFoldTable); }
};

PXK_LIB_GLOBAL CaseFoldBuilder gCaseFoldBuilder;

}  // namespace

void buildCaseFoldTable(uint8_t *table) {
  for (int i = 0; i < 256; i++) {
    // Capitals lie 32 below their small letters: 65 becomes 97, 192 becomes 224. 215 is the
    // multiplication sign, so it stays.
    bool capital = (i >= 'A' && i <= 'Z') || (i >= 192 && i <= 222 && i != 215);
    table[i] = static_cast<uint8_t>(capital ? i + 32 : i);
  }
}

int hasExplicitFiles() { return gExplicitFiles.size(); }

// The items go before the pool, so that the clients they hold are given back first. Every
// load after this one lists the links of its pages anew.
void clearToolCaches(int) {
  gContentCache.clear();
  gConnectionCache.closeAll();
  gVisitedUrls.clear();
}

void clearToolLists() {
  gGrepPatterns.clear();
  gIncludeBinaryExts.clear();
  gExplicitFiles.clear();
  gListedFiles.clear();
  gCollectedLines.clear();
  gUniqueNames.clear();
}

void shutdownToolLibrary() {
  clearToolLists();
  gFileSet.release();
  gVisitedUrls.clear();
  clearToolCaches(1);
  releaseParamTokens();
  free(gSinceDir);
  // Nulled so that a repeated shutdown does not free the folder twice.
  gSinceDir = nullptr;
  gCommandChain.free();
  gExitList.clear();
  // Leftover entries are listed before the clear below discards them.
  if (gCreatedDirs.size() && gOptions.verbose >= 1) {
    printWarning("createddirs list has remaining entries:\n");
    gCreatedDirs.dump(0);
  }
  gCreatedDirs.clear();
  stopNetwork();
}
