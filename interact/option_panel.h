#pragma once
// The option panel: twelve check boxes drawn inside a view above its button bar, each
// switching one search or display mode of the view or one program-wide setting.
#include "view/option_panel_state.h"
