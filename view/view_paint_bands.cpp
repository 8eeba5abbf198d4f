/*
 * Draws two backgrounds into the back buffer before the text rows go over them. The load preview
 * shows recently loaded text in a tint that depends on the load's age and the row's distance from
 * the middle, then resets the preview's write position. The help pictures share one spare bitmap,
 * which is refilled whenever another picture is needed and has to be out of any device context at
 * that moment.
 */
#include "view/view_paint_bands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "settings/config_table.h"
#include "settings/fonts.h"
#include "store/load_preview.h"
#include "view/builtin_pictures.h"
#include "view/paint_layers.h"
#include "view/view.h"

namespace {

// Just under half of pi, so the sine runs from 0 to about 1 over the range used.
const double kRightAngle = 1.57;

// The brightness of the preview rows: invisible for the first 500 ms, fading in until 3 s.
void previewLevels(int64_t age, bool full, double *gain, double *offset) {
  // Gain and offset add up to 1, so white is the upper limit. At 1750 ms without the full setting,
  // the gain is 0.35 * 1250 / 2500 = 0.175 and the offset 0.825.
  double base = full ? 0.3 : 0.35;
  if (age < 500)
    *gain = 0;
  else if (age < 3000)
    *gain = base * (age - 500) / 2500;
  else
    *gain = base;
  *offset = 1 - *gain;
}

// Loads a picture into the spare bitmap, which must not be selected into a context then.
// DIB rows are padded to four bytes; the decoded rows are packed.
void loadSpareBitmap(HDC dc, const BuiltinPicture &picture) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = picture.width;
  // A negative height marks the rows as running from top to bottom.
  info.bmiHeader.biHeight = -picture.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  // A width of 5 pixels gives 15 packed bytes and a stride of 16. When both are equal, the
  // picture's own pixels are passed on without a copy.
  size_t packed = (size_t)picture.width * 3, stride = (packed + 3) & ~(size_t)3;
  uint8_t *rows = picture.pixels, *padded = nullptr;
  if (stride != packed) {
    padded = (uint8_t *)calloc(picture.height, stride);
    if (!padded) return;
    for (int y = 0; y < picture.height; y++) memcpy(padded + y * stride, picture.pixels + y * packed, packed);
    rows = padded;
  }
  SetDIBits(dc, gSpareBitmap.bitmap, 0, picture.height, rows, &info, DIB_RGB_COLORS);
  free(padded);
}

// Checks the index before the table is read, so a slot with a bad number or an empty picture is
// simply skipped.
bool isDrawable(int index) {
  if (index < 0 || index >= gBuiltinPictureCount) return false;
  const BuiltinPicture &picture = gBuiltinPictures[index];
  return picture.width && picture.height && picture.pixels;
}

}  // namespace

void paintLoadPreview(View *view, const PaintFrame &frame) {
  HDC dc = frame.dc;
  HGDIOBJ previous = SelectObject(dc, gMainFont);
  bool full = configGetBool(kSettingLoadShowFull);
  double gain, offset;
  previewLevels(gLoadPreviewText.age(), full, &gain, &offset);
  SetBkMode(dc, TRANSPARENT);
  int cellHeight = view->cellHeight;
  int columns = frame.width / view->cellWidth;
  int half = frame.height / 2;
  int y = (view->headerRowCount() + 2) * cellHeight;
  // The test on half guards the division below in a window of almost no height.
  for (int n = 0; half > 0 && y < frame.height - 4 * cellHeight; n++, y += cellHeight) {
    double angle = std::min(kRightAngle, std::abs(half - y) * kRightAngle / half);
    // In preview mode the sine is 0 at the middle and near 1 at the edges, so rows fade to white
    // outwards; otherwise it is the reverse.
    double v = gLoadPreviewText.previewMode ? sin(angle) : sin(kRightAngle - angle);
    double level = full ? offset : gain * v + offset;
    // Blue stays at 255 while red and green vary, so the text goes from pale blue to white: a
    // level of 0.65 gives 165 for both.
    uint32_t grey = std::min(255, (int)(level * 255));
    SetTextColor(dc, 0xFF0000 | grey << 8 | grey);
    // Passed in as the room available and read back as the length to draw; zero or less skips the
    // row.
    int width = columns;
    const char *text = gLoadPreviewText.rowText(n, &width);
    if (width <= 0) continue;
    RECT rect = {0, y, frame.width, y + 2 * cellHeight};
    DrawTextA(dc, text, width, &rect, DT_SINGLELINE | DT_NOPREFIX);
  }
  gLoadPreviewText.writePos.store(0, std::memory_order_relaxed);
  gLoadPreviewText.skipCount.store(2, std::memory_order_relaxed);
  SelectObject(dc, previous);
}

// Each text row that lies wholly inside a placed picture shows the picture's band behind it.
void paintHelpPictures(View *view, const PaintFrame &frame) {
  int cellHeight = view->cellHeight, loaded = -1;
  HGDIOBJ previous = nullptr;
  for (int r = 0; r <= view->rows - 3; r++) {
    int rowTop = frame.topMargin + r * cellHeight;
    for (int s = 0; s < view->pictureCount; s++) {
      const PlacedPicture &slot = view->pictures[s];
      // Keeps bands whole, so no row shows a picture's edge part of the way down.
      if (slot.top > rowTop || rowTop + cellHeight >= slot.bottom || !isDrawable(slot.picture)) continue;
      if (!view->pictureDc && !(view->pictureDc = CreateCompatibleDC(frame.dc))) break;
      const BuiltinPicture &picture = gBuiltinPictures[slot.picture];
      if (slot.picture != loaded) {
        // SetDIBits needs the bitmap out of any context, so it is deselected before each reload.
        // Remembering the loaded index avoids a reload for every row.
        if (previous) SelectObject(view->pictureDc, previous);
        loadSpareBitmap(frame.dc, picture);
        previous = SelectObject(view->pictureDc, gSpareBitmap.bitmap);
        loaded = slot.picture;
      }
      // The source row is the distance from the picture's top: a slot at 100 and a row at 148 copy
      // the band starting at 48.
      BitBlt(frame.dc, slot.left, rowTop, picture.width, cellHeight, view->pictureDc, 0, rowTop - slot.top, SRCCOPY);
    }
  }
  if (previous) SelectObject(view->pictureDc, previous);
}
