#include "net/connection_cache.h"

#include "core/printers.h"

ConAutoClose::~ConAutoClose() {
  if (!*slot) {
    printError("unexpected NULL ptr on ConAutoClose, line %d", placeLine);
    return;
  }
  core->closeConnection(*slot);
  *slot = nullptr;
}
