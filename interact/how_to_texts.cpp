// The how-to texts: a command number without an action of its own explains in the view's
// information box how the gesture or key behind it works.
#include <cstdint>

#include "view/view.h"

namespace {

// A text may serve a second command number (0 none).
struct HowToText {
  // The two numbers are equal in rank: a request for either one shows the same text. Only the
  // entry for 2066 uses the second, with 2082, because its text covers copying a phrase as well as
  // copying a block of lines. As 0 marks an unused second number, it cannot serve as a command
  // number, and showHowToText expects a nonzero one.
  int32_t command, alsoCommand;
  // Points to a string literal, which lives as long as the program, so nothing here allocates or
  // frees it. The text carries its own layout: line breaks are written as \n, an empty line is two
  // of them, and the continuation of a numbered step is indented with spaces. Changing a text
  // therefore means wrapping its lines by hand.
  const char *text;
};

// The compiler counts the entries and the lookup walks whatever is there, so a new text needs one
// more entry and no other change in this table or its search. The numbers are listed in ascending
// order for reading, but the search does not depend on it. Each number should appear once, in
// either field, since a later duplicate would not be reached. Neighbouring literals join into one
// string with nothing between them: a piece that lacks its final \n or space runs straight into
// the next one, and a comma between two pieces would end the text early.
const HowToText kHowToTexts[] = {
    {2010, 0,
     "To reload a single file content:\n\n1. if multiple text files are shown on screen,\n"
     "   move the mouse into one of them.\n\n2. then press CTRL+F5.\n\n"},
    {2055, 0,
     "To jump to a line number:\n\n1. if multiple text files are shown on screen,\n"
     "   move the mouse into one of them.\n2. then move the mouse to blank space.\n"
     "3. then press CTRL+G, and enter a line number.\n\n"
     "To jump to a location given within text:\n\n1. move the mouse over a phrase like\n"
     "    filename.cpp:123\n    textfile.txt (987)\n2. press CTRL+X.\n"
     "3. Tarn will jump to the given file\n   and line number in a nearby window.\n\n"
     "To jump to a similar file in target path:\n\n1. make sure the nearby window has its\n"
     "   path set to a different path with\n   similar named files.\n"
     "2. move the mouse over blank space.\n3. press CTRL+X.\n"
     "4. Tarn will jump into the best matching\n   filename within target scope, and\n"
     "   therein into the same line number.\n"},
    {2056, 0,
     "To create a bookmark:\n\n1. keep left Alt key pressed.\n2. click into a word, and keep\n"
     "   the left mouse button pressed.\n3. move mouse within the same line,\n"
     "   into another word.\n4. release mouse button.\n5. release Alt key.\n\n"
     "Tarn will create a bookmark based\non the whole line text, but showing\n"
     "only the selected text.\n\nLinux users may have to enable the\n"
     "Alt key first in the desktop manager.\n"},
    {2059, 0,
     "To rearrange bookmarks:\n\n1. click on a bookmark, and keep\n"
     "   the left mouse button pressed.\n2. move mouse vertical to change\n"
     "   bookmark's location within list.\nOR:\n2. move mouse to left or right to\n"
     "   change bookmark's indentation.\n\nBy keeping CTRL pressed, you can\n"
     "rearrange a bookmark without jumping\nto its text location, and without\n"
     "reindent of following bookmarks.\n"},
    {2062, 0,
     "To edit a bookmark remark line,\ndouble click on its text."},
    {2063, 0,
     "To search a phrase in the current view:\n\n1. keep SHIFT pressed.\n"
     "2. click into a word, and keep\n   the left mouse button pressed.\n"
     "3. move mouse within the same line,\n   to the phrase's last word.\n"
     "4. release mouse button.\n5. release SHIFT key.\n"},
    {2064, 0,
     "To search a phrase in a nearby view:\n\n1. keep SHIFT pressed.\n"
     "2. RIGHT click into a word, and keep\n   the RIGHT mouse button pressed.\n"
     "3. move mouse within the same line\n   into another word.\n"
     "4. release RIGHT mouse button.\n5. release SHIFT key.\n\n"
     "Tarn will search the phrase in the next\nview to the right, OR if there is none,\n"
     "in the leftmost view (\"target wrap\").\n"},
    {2065, 0,
     "To search a phrase in a left side view:\n\nThere must be at least 2 views open.\n"
     "1. keep SHIFT pressed.\n2. MIDDLE click into a word, and keep\n"
     "   the MIDDLE mouse button pressed.\n3. move mouse within the same line,\n"
     "   into another word.\n4. release MIDDLE mouse button.\n\n"
     "Tarn will search the phrase in the next\nview to the left, OR if there is none,\n"
     "in the rightmost view (\"target wrap\").\n"},
    {2066, 2082,
     "To quick copy a word or phrase,\n\n1. press CONTROL and keep it pressed.\n"
     "2. click into the first word of interest.\n3. move the mouse to the last word of\n"
     "   the phrase, within the same line.\n4. release mouse button and CONTROL key.\n\n"
     "The selected phrase is copied to clipboard.\n\nTo quick copy a block of lines:\n"
     "1. press CONTROL and keep it pressed.\n2. click into the first line of interest.\n"
     "3. click into the last line of interest.\n4. release the CONTROL key.\n"
     "While the CONTROL key is pressed, you may\nalso use PageDown to step through text.\n"},
    {2067, 0,
     "To quick copy a whole text line,\n\n1. press CONTROL and SHIFT, and keep\n"
     "   them pressed.\n2. click into a text line.\n\nThe line is copied to keyboard,\n"
     "stripped from blanks at the left\nand right side.\n"},
    {2069, 0,
     "To copy a text file content to clipboard:\n\n"
     "1. if multiple text files are shown on screen,\n   move the mouse into one of them.\n"
     "2. press CONTROL+SHIFT+C.\n\nThe whole text is copied to clipboard.\n"},
    {2071, 0,
     "To highlight word(s) in different colors,\n\n1. point the mouse cursor to a word.\n"
     "2. press CONTROL twice in a short time.\n\nAll occurrences of that word are highlighted.\n"
     "\nTo stop highlighting of a word,\nrepeat the above steps on the same word.\n\n"
     "To stop highlighting of all words,\npress CONTROL twice on blank space.\n\n"
     "For more infos, click on help,\nthen search for \"highlighting words\".\n"},
    {2072, 0,
     "To highlight a word everywhere temporarily:\n\n1. click on the Mode button at the bottom\n"
     "   and activate \"Alt Over (Highlight)\".\n2. keep ALT key pressed.\n"
     "3. point the mouse to any word.\n\nThe word is higlighted across all views.\n\n"
     "Linux users may have to enable the\nAlt key first in the desktop manager.\n"},
    {2073, 0,
     "In global search mode, you can limit\nthe files to search by typing words\n"
     "into the PATH mask at the bottom,\nfor example:   lib*.cpp OR read*.txt\n\n"
     "You can also set the PATH to the current\nselected text file (under the mouse cursor)\n"
     "by pressing Ctrl+N (like \"narrow to this\").\n\n"
     "Reduce the PATH mask by one folder level\nby CTRL+U (like \"up\").\n\n"
     "Clear the PATH mask by CTRL+M anytime,\nor by INSERT key while editing it.\n"},
    {2076, 0,
     "Filtered Views show only text lines\ncontaining the searched word.\n\n"
     "1. type a word in the FIND mask at the bottom.\n   Tarn will list all text lines of all\n"
     "   selected files containing the word.\n   This is the Filtered View.\n"
     "2. click on any of the given result lines.\n   Now you are back in normal browse mode,\n"
     "   at the selected text location.\n3. press F4 anytime to go back to the Filtered\n"
     "   View, allowing to pick another result line.\n\n"
     "Since Tarn 1.5.3, Auto Filtering is default,\n"
     "i.e. whenever you type a search, a Filtered\nView is created automatically. You may also\n"
     "disable Auto Filter by a right click on the\nFilter button (big square with stripes).\n\n"
     "When the FIND mask is empty, a Filtered View\nshows only the list of loaded files.\n"},
    {2077, 0,
     "To highlight an exact character phrase:\n\n1. point the mouse to the first character.\n"
     "2. press CONTROL. release CONTROL.\n  press CONTROL again, keep it pressed.\n"
     "  press the left mouse button.\n  (all within one second)\n"
     "3. move the mouse to the last character.\n4. release mouse button and CONTROL key.\n"},
    {2080, 0,
     "To highlight word(s) across all views,\n\n1. point the mouse cursor to a word.\n"
     "2. press SHIFT, and keep SHIFT pressed.\n3. press CONTROL twice in a short time.\n\n"
     "All occurrences of that word are highlighted\nacross all views currently open.\n\n"
     "To stop highlighting of a word,\nrepeat the above steps on the same word.\n\n"
     "To stop highlighting of all words,\nkeep SHIFT pressed, and then\n"
     "press CONTROL twice on blank space.\n"},
    {2088, 0,
     "Left click on any word in the text\nto show the assistance popup menu,\n"
     "allowing to search, copy, highlight\nor bookmark a word instantly.\n\n"
     "If assistance mode is disabled,\nread more in the other main menu entries.\n"},
    {2089, 0,
     "Right click on blank space to show the\nassistance popup menu, allowing to clone\n"
     "the current window to another one,\nor to navigate through files.\n\n"
     "If assistance mode is disabled,\nread more in the other main menu entries.\n"},
    {2090, 0,
     "To fly over all text:\n\nPress left mouse button on blank space,\n"
     "keep it pressed, and move down or up.\n\nThe longer you drag, the faster it gets.\n"},
    {2091, 0,
     "To fly over text in two windows parallel:\n\nIn the left window, keep SHIFT pressed,\n"
     "press left mouse button on blank space,\nkeep it pressed, and move down or up.\n"},
    {2109, 0,
     "To rewrap text in global search mode:\n\n1. if multiple text files are shown on screen,\n"
     "   move the mouse into one of them.\n\n2. then press CTRL+W.\n\n"},
    {2203, 0,
     "If multiple views (windows) are open,\nbookmarks are shown in the rightmost view.\n\n"
     "To jump to a bookmark location:\n\n1. within the rightmost view:\n"
     "   click on it with the LEFT mouse button.\n2. in the leftmost view:\n"
     "   click on it with the RIGHT mouse button.\n3. in the middle view (if three are open):\n"
     "   click on it with the MIDDLE mouse button.\n\n"
     "By keeping SHIFT pressed, the PATH mask will\nalso be set to the target file name.\n"},
    {2204, 0,
     "Jump to next file: CONTROL + Page Down\nJump to prev file: CONTROL + Page Up\n"
     "Jump to file end(s): CONTROL + End\nJump to file start(s): CONTROL + Home\n"
     "Jump to start of ALL files: CONTROL+SHIFT+Home\n"
     "Jump to end of ALL files: CONTROL+SHIFT+End\n"},
    {2205, 0,
     "Shift text display to the right: SHIFT + Cursor Right\n"
     "Shift text display to the left: SHIFT + Cursor Left\nReset any display shift: ENTER\n"},
    {2209, 0,
     "To match the current text against\nall words in the clipboard:\n\n"
     "1. copy some text to the clipboard.\n   (up to 1 MB)\n"
     "2. optionally, select case sensitive\n   search mode.\n3. toggle Clip Group Match.\n\n"
     "All words found in the clipboard will\nbe shown in pale green. All words not\n"
     "found will be shown in pale red.\n"},
    {2211, 0,
     "This function matches unique lines in\nthe current view against lines in the\n"
     "nearby view. All lines not found in\nthe nearby view are shown in pale red.\n\n"
     "It a primitive and incomplete text\ncomparison that does NOT highlight\n"
     "moved lines, or differing lines which\nappear more than once. But it can\n"
     "still be useful to compare different\nversions of the same text.\n\n"
     "Search the help text for \"line match\"\nfor further details.\n"},
};

}  // namespace

// The result tells the caller whether the number was handled here: 1 after a text was handed to
// the information box, 0 when the table has none. The table is constant and the search keeps no
// state between calls, so asking again for the same number selects the same text again.
int View::showHowToText(int command) {
  // A plain walk from the front is enough for a table this small. The entry is taken by reference,
  // so no copy is made on the way. For 2082 the walk passes the eight entries from 2010 to 2065
  // and stops at the ninth, the one for 2066.
  for (const HowToText &entry : kHowToTexts) {
    // An entry is skipped only when both of its numbers differ. Asked for 2082, the entry {2065,
    // 0} differs twice and is passed over, while {2066, 2082} differs in the first number but
    // matches in the second and is used. Joining the tests with "or" would skip that entry for
    // 2066 and 2082 alike.
    if (entry.command != command && entry.alsoCommand != command) continue;
    // The text is passed exactly as stored, with no formatting step before it, so a new text must
    // be complete in the table: there is no place here to fill in a key name, a number or a file
    // name.
    showInfoBox(entry.text, 0);
    // Leaving at the first match keeps it to one box per call. Going on would let a further entry
    // with the same number ask for a second box straight after the first.
    return 1;
  }
  // Reached only after the whole table was searched, and with nothing shown. The numbers have
  // gaps, so a value inside the range can end here too: 2060 lies between 2059 and 2062 but has no
  // entry, and the caller gets 0.
  return 0;
}
