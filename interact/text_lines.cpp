// Small questions about a view's lines that the interaction code shares.
#include "settings/config_file.h"
#include "store/text_block.h"
#include "view/view.h"

int View::clampLineCount(int line) {
  int count = lineCount(0);
  return line < 0 ? 0 : line < count ? line : count;
}

bool View::isShowingIntro() { return gConfigFile.startupFinished && isIntroText(); }

bool isPlainTextBlock(const TextBlock *block) {
  return block->name() && block->text && !block->open && !block->interleavedColor && !block->internalHelp;
}
