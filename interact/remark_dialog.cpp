// The bookmark remark dialog, in the least form until the dialogs are built: never confirmed.
#include "view/view.h"

int View::editRemark(int) { return 0; }
