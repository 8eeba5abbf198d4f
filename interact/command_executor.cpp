// The numbered commands of menus, buttons and broadcasts, in the least form the frame and the
// views need until the command executor is built: tiling, frame modes, font metrics and
// recomposition.
#include "view/master_frame.h"
#include "view/view.h"

int View::executeCommand(int id, int kind, int) {
  switch (id) {
    case 2017:
      reloadTexts(2, nullptr, nullptr, 0, false);
      reloadConfigOnActivation();
      return 0;
    case 2101:
      if (gViewCount < 2) {
        showMessageF("please create another view first.");
        return 1;
      }
      gMasterFrame.toggleTiling();
      return 1;
    case 2103:
    case 2104:
      gMasterFrame.toggleFrameMode(id == 2104);
      return 1;
    case 2350:
      updateCellMetrics(nullptr, kind);
      return 1;
    case 2351:
      recomposeAndRepaint(kind);
      return 1;
    default:
      return 0;
  }
}
