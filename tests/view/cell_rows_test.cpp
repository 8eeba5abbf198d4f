// The cell painter: the colours of every attribute code, and rows drawn into a memory canvas
// checked at pixels of backgrounds and lines (never of glyphs).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "settings/config_file.h"
#include "settings/config_table.h"
#include "tests/view/paint_testing.h"
#include "tests/view/view_testing.h"
#include "view/cell_rows.h"
#include "view/view.h"

namespace {

// Syntax colour slot n reads as 0x0A0A0A * n, so a code's slot shows in its colour.
uint32_t slotColour(int slot) { return 0x0A0A0A * slot; }

// Runs through all 256 codes. A code missing from a map must give black text or a white
// background, so a code that gains a colour needs an entry here too.
TEST(CellColours, EveryAttributeCode) {
  // Ten different greys, from 0x0A0A0A for slot 1 to 0x646464 for slot 10, so a mixed-up slot
  // cannot pass unnoticed.
  for (int slot = 1; slot <= 10; slot++) gConfigFile.colors[slot] = slotColour(slot);
  // Red is the low byte of these colours, so 0x0000AA is a dark red and 0xFF0000 a pure blue.
  const std::map<int, uint32_t> text = {
      {9, 0xCCCCCC},  {16, 0xFFFFFF}, {17, 0xFFFFFF}, {18, 0xFFFFFF}, {19, 0xFFFFFF}, {20, 0xFFFFFF},
      {21, 0xFFFFFF}, {'0', 0x0000AA}, {'1', 0x00AA00}, {'2', 0xAA0000}, {'3', 0x00AAAA}, {'4', 0xAAAA00},
      {'5', 0xAA00AA}, {'6', 0x0000FF}, {'7', 0x00FF00}, {'8', 0xFF0000}, {'9', 0x00FFFF}, {'A', 0xFF00FF},
      {'E', 0x0000AA}, {'e', 0x0000AA}, {'F', 0xB00000}, {'f', 0xB00000}, {'G', slotColour(8)},
      {'H', 0x888888}, {'I', slotColour(2)}, {'K', slotColour(4)}, {'L', 0x00AA00}, {'_', 0x999999},
      {'a', 0xFFFF00}, {'b', slotColour(5)}, {'c', slotColour(6)}, {'g', 0xAAAAAA}, {'h', 0xBB0000},
      {'i', slotColour(1)}, {'k', slotColour(3)}, {'l', 0xAA0000}, {'m', 0x0060F0}, {'p', 0xDDAAAA},
      {'r', slotColour(7)}, {'s', 0xFF0000}, {'x', 0x0000AA}};
  // Some codes set both colours and stand in both maps: 'x' is dark red on pale yellow. Others,
  // such as ':', change the background alone and keep black text.
  const std::map<int, uint32_t> back = {
      {16, 0x0000FF},  {17, 0x00CC00},  {18, 0xFF0000},  {19, 0x00BBBB}, {20, 0xCCCC00}, {21, 0xEE00EE},
      {22, 0x9999FF},  {23, 0x77FF77},  {24, 0xFFBBBB},  {25, 0x00FAFA}, {26, 0xFFFF00}, {27, 0xFF90FF},
      {28, slotColour(9)}, {29, slotColour(10)}, {31, 0x50FFFF}, {':', 0xFFFF00}, {';', 0x77FF77},
      {'<', 0x50E0FF}, {'=', 0x9999FF}, {'>', 0xFF90FF}, {'@', 0xFFFFB0}, {'F', 0xB3F5FF}, {'T', 0xFFBBBB},
      {'m', 0xD0FFFF}, {'n', 0xC0FFFF}, {'s', 0x50FFFF}, {'t', 0xFFDDDD}, {'u', 0xAAFFFF}, {'w', 0xCCCCCC},
      {'x', 0xA0FFFF}};
  for (int code = 0; code < 256; code++) {
    auto t = text.find(code), b = back.find(code);
    EXPECT_EQ(t == text.end() ? 0x000000u : t->second, cellTextColour(code, false)) << "text of code " << code;
    EXPECT_EQ(b == back.end() ? kWhite : b->second, cellBackColour(code, false)) << "background of code " << code;
    // 'x' is the one code whose colours depend on the second argument; its other pair is checked
    // after the loop.
    if (code != 'x') {
      EXPECT_EQ(cellTextColour(code, false), cellTextColour(code, true)) << code;
      EXPECT_EQ(cellBackColour(code, false), cellBackColour(code, true)) << code;
    }
  }
  EXPECT_EQ(0x000090u, cellTextColour('x', true)) << "a single hit stands out";
  EXPECT_EQ(0x90E0FFu, cellBackColour('x', true));
}

// No drawn colour expected in the row tests equals this green, so reading it means that nothing
// was painted at that place.
const uint32_t kBand = 0x00FF00;  // what lies behind a row: shows through transparent cells

// Where in a cell a pixel is read.
enum Spot { kTop, kMiddle, kBottom, kLeftEdge };

// One expected pixel: the cell counted from the row's start, the place inside it, and the colour
// there with red in the low byte.
struct PixelCheck {
  int cell;
  Spot spot;
  uint32_t colour;
};

// Draws rows into a small canvas with a view of known settings. reset does the work of SetUp and
// can be called again within a test, which lets a table of cases start afresh for each one.
class CellRows : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    // The canvas gets back the font it had before rowFont. reset depends on this, as it saves the
    // selected font again each time it runs.
    SelectObject(canvas.dc, font);
    delete view;
    gConfigFile.backgroundPicture = nullptr;
  }

  // Default settings, a new view measured on the canvas, and the band behind the row.
  void reset() {
    // On the first call there is no view yet. Later calls must first free the old view and put the
    // old font back.
    if (view) TearDown();
    resetViewWorld();
    gConfigFile.extraHighlightSingleHit = 0;
    gConfigFile.backgroundPicture = nullptr;
    view = new View();
    measureCells(view, canvas.dc);
    // The spots read by pixel lie at 1, half the height and the height less 1, so a smaller cell
    // would let them fall together.
    ASSERT_GT(view->cellWidth, 2);
    ASSERT_GT(view->cellHeight, 4);
    canvas.fill(kBand);
    font = SelectObject(canvas.dc, rowFont());
  }

  // Draws the row at (x0, y0); attributes shorter than the text are padded with ' '.
  int draw(const std::string &text, std::string attr, int rowType, int *clip = nullptr) {
    // resize also cuts attributes that are longer than the text, so both strings have the same
    // length in the call.
    attr.resize(text.size(), ' ');
    // A clip of 0 sets no edge. The call writes the drawn width into the same variable, so each
    // draw needs a fresh 0; a width left there would clip the next row.
    int none = 0;
    return view->drawCellRow(canvas.dc, x0, y0, (int)text.size(), clip ? clip : &none, text.c_str(), attr.c_str(),
                             rowType);
  }

  uint32_t pixel(int cell, Spot spot) {
    // Apart from the left edge, spots are read at half the cell's width, counted from x0, the left
    // side of cell 0.
    int x = x0 + cell * view->cellWidth + (spot == kLeftEdge ? 0 : view->cellWidth / 2);
    int y = y0 + (spot == kTop ? 1 : spot == kBottom ? view->cellHeight - 1 : view->cellHeight / 2);
    return canvas.at(x, y);
  }

  Canvas canvas{400, 60};
  View *view = nullptr;
  HGDIOBJ font = nullptr;
  const int x0 = 10, y0 = 10;
};

// Each case draws one row and reads a few of its pixels. In "a b   c" the lone blank in cell 1 is
// painted white, while the run in cells 3 to 5 leaves the green band. Attribute \x10 is code 16
// and \x12 is code 18. The title buttons' position 10 + 12 * cellWidth is the left side of cell
// 12, the 10 being x0, so the grey line is found in cell 8 and not in cell 13.
TEST_F(CellRows, BackgroundsModesAndMarks) {
  struct Case {
    const char *name;
    std::function<void(View *)> setup;
    std::string text, attr;
    int rowType;
    std::vector<PixelCheck> checks;
  } cases[] = {
      {"a lone blank is drawn opaque, a run of blanks lets the band show", nullptr, "a b   c", "", kTextRow,
       {{1, kMiddle, kWhite}, {4, kMiddle, kBand}, {4, kBottom, kBand}}},
      {"leading blanks are transparent", nullptr, "   a", "", kTextRow, {{0, kMiddle, kBand}, {2, kMiddle, kBand}}},
      {"code 16 is white on red, code 18 on blue", nullptr, "x  x  x", " \x10\x10 \x12\x12", kTextRow,
       {{1, kMiddle, 0x0000FF}, {2, kTop, 0x0000FF}, {4, kBottom, 0xFF0000}, {5, kMiddle, 0xFF0000}}},
      {"a hit and a highlight", nullptr, "ab  cd", "  xx::", kTextRow,
       {{2, kMiddle, 0xA0FFFF}, {3, kBottom, 0xA0FFFF}}},
      {"mask lines have no backgrounds and cells outside the field are transparent",
       [](View *v) { v->screen.maskRanges[0][0] = 4, v->screen.maskRanges[0][1] = 7; }, "a b c d",
       " \x10   \x10 ", kFindMaskRow, {{1, kMiddle, kBand}, {5, kMiddle, kWhite}}},
      {"the path line has its own field", [](View *v) { v->screen.maskRanges[1][0] = 0, v->screen.maskRanges[1][1] = 2; },
       "a b c", "", kPathMaskRow, {{1, kMiddle, kWhite}, {3, kMiddle, kBand}}},
      {"a header row naming the file under the mouse draws transparent, backgrounds stay",
       [](View *v) { strcpy(v->currentFileName, "src\\a.txt"); }, "a b  x", "    \x10", kHeaderRow,
       {{1, kMiddle, kBand}, {4, kMiddle, 0x0000FF}}},
      {"a header row without such a name draws like a text row", nullptr, "a b", "", kHeaderRow,
       {{1, kMiddle, kWhite}}},
      {"a single hit stands out when so configured",
       [](View *v) { gConfigFile.extraHighlightSingleHit = 1, v->state.hitCount = 1; }, "a  b", " xx", kTextRow,
       {{1, kMiddle, 0x90E0FF}}},
      {"two hits do not", [](View *v) { gConfigFile.extraHighlightSingleHit = 1, v->state.hitCount = 2; }, "a  b",
       " xx", kTextRow, {{1, kMiddle, 0xA0FFFF}}},
      {"a link ending the row is underlined across its own cells only", nullptr, "ab cd", "   ll", kTextRow,
       {{3, kBottom, 0xFF0000}, {4, kBottom, 0xFF0000}, {2, kBottom, kWhite}, {5, kBottom, kBand}}},
      {"the caret of a mask field is a line at the cell's bottom",
       [](View *v) { v->screen.maskRanges[0][1] = 10; }, "find: >ab ", "         e", kFindMaskRow,
       {{9, kBottom, 0x0090FF}, {9, kTop, kWhite}}},
      {"in insert mode it is a bar at the cell's left",
       [](View *v) { v->screen.maskRanges[0][1] = 10, v->maskInsertMode = 1; }, "find: >a  ", "         e",
       kFindMaskRow, {{9, kLeftEdge, 0x0090FF}, {9, kMiddle, kWhite}}},
      {"no caret outside the shown field", [](View *v) { v->screen.maskRanges[0][1] = 5; }, "find: >ab ",
       "         e", kFindMaskRow, {{9, kBottom, kBand}}},
      {"a grey line runs from the last 'H' run to the title buttons",
       [](View *v) { v->titleButtonsLeft = 10 + 12 * v->cellWidth; }, "ab", "HH", kHeaderRow,
       {{8, kBottom, 0xBBBBBB}, {8, kMiddle, kBand}, {13, kBottom, kBand}}},
      {"negative spacing without a background picture: transparent runs, lower band filled",
       [](View *) { gConfigTable.setInt(kSettingMainFontSpacing, -4); }, "a    b", " \x10\x10\x10", kTextRow,
       {{2, kTop, kBand}, {2, kBottom, 0x0000FF}, {4, kTop, kBand}}},
      {"negative spacing with a background picture keeps lone blanks opaque",
       [](View *) {
         // Compare the case before this one: without a picture, the blank in cell 2 shows the band
         // at its top and its red only lower down. With a picture set, the lone blank is still
         // white at the bottom. The name is a literal, so reset can simply set the pointer to null
         // again.
         gConfigTable.setInt(kSettingMainFontSpacing, -4);
         gConfigFile.backgroundPicture = "back.jpg";
       },
       "a b", "", kTextRow, {{1, kBottom, kWhite}}},
  };
  for (const Case &c : cases) {
    reset();
    // The setup runs after reset has measured the cells, and so can use cellWidth, as the title
    // button case does.
    if (c.setup) c.setup(view);
    // A nonzero result ends the whole test, since the pixels of a row that was not drawn say
    // nothing.
    ASSERT_EQ(0, draw(c.text, c.attr, c.rowType)) << c.name;
    for (const PixelCheck &check : c.checks)
      EXPECT_EQ(check.colour, pixel(check.cell, check.spot))
          << c.name << ": cell " << check.cell << " spot " << check.spot << std::hex;
  }
}

TEST_F(CellRows, ClipEndsTheRowAndReportsItsWidth) {
  // The edge is a canvas coordinate, here the left side of cell 3.
  int clip = x0 + 3 * view->cellWidth;
  ASSERT_EQ(0, draw("        ", "\x10\x10\x10\x10\x10\x10\x10\x10", kTextRow, &clip));
  // The value handed back is a width counted from x0, not a coordinate. With cells 8 wide, 10 + 24
  // = 34 goes in and 32 comes out: cell 3 starts right at the edge and is still drawn whole.
  EXPECT_EQ(4 * view->cellWidth, clip) << "cells up to the clip edge are drawn";
  EXPECT_EQ(0x0000FFu, pixel(3, kMiddle));
  EXPECT_EQ(kBand, pixel(4, kMiddle));

  int none = 0;
  char text[900], attr[900];
  memset(text, 'a', sizeof text);
  memset(attr, ' ', sizeof attr);
  text[899] = attr[899] = 0;
  // 800 cells is the longest row that is drawn; 801 is refused with 9 and a log entry. Both calls
  // pass the same 899 characters, so the length argument alone makes the difference.
  EXPECT_EQ(9, view->drawCellRow(canvas.dc, x0, y0, 801, &none, text, attr, kTextRow));
  EXPECT_TRUE(viewLogHas("int. #2191101"));
  EXPECT_EQ(0, view->drawCellRow(canvas.dc, x0, y0, 800, &none, text, attr, kTextRow));
}

// A neighbour's glyph reaching into a cell hides what the cell holds ("#ifndef" read "#fndef"
// when a wide '#' covered the narrow 'i'): every cell of a row looks exactly as its character
// drawn alone in that cell.
TEST_F(CellRows, EveryCellShowsOnlyItsOwnCharacter) {
  struct Case {
    const char *text, *attr;
  } cases[] = {
      {"#ifndef __A_OUT_GNU_H__", "bbbbbbb"},
      {"#include <asm/a.out.h>", "bbbbbbbb"},
      {"#if defined(M_SPARC)", "bbb"},
      {"#define N_MAGIC(exec) ((exec).a_info & 0xffff)", "bbbbbbb"},
      {"/* SPDX-License-Identifier: GPL-2.0 WITH Linux-syscall-note */", "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr"},
      {"  M_MIPS1 = 151,     /* MIPS R3000/R3000 binary */", ""},
      {"ii#iii WWWmmm lil|l", ""},
  };
  const int width = view->cellWidth, height = view->cellHeight;
  // The longest case has 62 characters, so 70 cells hold each of them.
  Canvas wide(x0 + 70 * width, y0 + 2 * height);
  SelectObject(wide.dc, rowFont());
  // Copies the whole cell, so a single stray pixel from a neighbour makes two copies differ.
  auto cellPixels = [&](int cell) {
    std::vector<uint32_t> pixels;
    for (int y = y0; y < y0 + height; y++)
      for (int x = x0 + cell * width; x < x0 + (cell + 1) * width; x++) pixels.push_back(wide.at(x, y));
    return pixels;
  };
  // The canvas is white here and not the green band. A lone blank is painted white while a run of
  // blanks is left transparent, and on white the two look the same.
  auto drawRow = [&](const std::string &text, std::string attr) {
    wide.fill(kWhite);
    attr.resize(text.size(), ' ');
    int none = 0;
    ASSERT_EQ(0, view->drawCellRow(wide.dc, x0, y0, (int)text.size(), &none, text.c_str(), attr.c_str(), kTextRow));
  };
  for (const Case &c : cases) {
    std::string text = c.text, attr = c.attr;
    attr.resize(text.size(), ' ');
    drawRow(text, attr);
    std::vector<std::vector<uint32_t>> row;
    // The cells of the full row are all copied before the loop below, because each drawRow wipes
    // the canvas.
    for (size_t j = 0; j < text.size(); j++) row.push_back(cellPixels((int)j));
    std::string changed(text.size(), ' ');
    for (size_t j = 0; j < text.size(); j++) {
      if (text[j] == ' ') continue;
      // The blanks put the character into its own column: for the 'i' of "#include" this draws "
      // i" with its attribute 'b' and compares cell 1.
      drawRow(std::string(j, ' ') + text[j], std::string(j, ' ') + attr[j]);
      if (row[j] != cellPixels((int)j)) changed[j] = '^';
    }
    // If no cell differs, find_last_not_of returns npos, and npos + 1 wraps round to 0, so the
    // whole string is erased. Otherwise the marks stay, each in the column of its cell.
    changed.erase(changed.find_last_not_of(' ') + 1);
    EXPECT_EQ("", changed) << "cells not as their characters alone:\n" << text;
  }
}

TEST_F(CellRows, TheRowEndsAtItsTerminatingZero) {
  // What an earlier, longer row left behind the terminator is not drawn.
  char text[20] = "ab\0   ", attr[20] = "  \0\x10\x10\x10";
  int none = 0;
  // The length passed is 6, but the text ends after 2 characters. Cell 4 has code 16 behind the
  // terminator and would turn red if it were drawn, and the width reported back covers two cells.
  ASSERT_EQ(0, view->drawCellRow(canvas.dc, x0, y0, 6, &none, text, attr, kTextRow));
  EXPECT_EQ(kBand, pixel(4, kMiddle));
  EXPECT_EQ(2 * view->cellWidth, none);
}

}  // namespace
