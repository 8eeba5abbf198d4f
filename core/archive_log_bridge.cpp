// Kept apart from the printers so that only programs that install the bridge link the
// archive reader's log sink.
#include <cstring>

#include "archive/zip_log.h"
#include "core/printers.h"

void archiveLogBridge(int kind, const char *text) {
  switch (kind) {
    case 7: printNote("%s%s", text, strchr(text, '\n') ? "" : "\n"); break;
    case 8: printWarning("%s", text); break;
    case 9: printError("%s", text); break;
    default: break;
  }
}

void installArchiveLogBridge() { setZipLogCallback(archiveLogBridge); }
