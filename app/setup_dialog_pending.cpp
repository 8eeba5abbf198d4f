// Least forms of operations that other parts own and that the setup dialog, the reload on
// activation and the reload command call: each is replaced here by its own part's code.
#include <windows.h>

#include <cstring>

#include "app/setup_dialog.h"
#include "core/strings.h"
#include "view/master_frame.h"
#include "view/view.h"

// Fonts: the font dialog counts as cancelled.
int View::chooseFont(int) { return 5; }

// Bookmark-set files are written and read through the bookmark record writer and reader.
int View::loadBookmarkSetFrom() { return 1; }
int View::saveBookmarkSetTo() { return 1; }
