/*
 * Keeps the program's settings in one fixed array of rows and looks them up, changes them and
 * turns them into config lines by row id. init() gives text and list rows their buffers and has to
 * run before strings or lists are used; apply() then puts in defaults and the current state of
 * fonts and file registration. setByKeyword() takes a keyword with its value, picks the setter by
 * row type and reports the change to gConfigFile, while formatEntry() goes the other way. A font
 * is spread over neighbouring rows (name, number list, line spacing) that have to be changed
 * together.
 */
#include "settings/config_table.h"

#include <cstdlib>
#include <cstring>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "log/message_log.h"
#include "settings/shell_hooks.h"
#include "core/init_order.h"
#include "core/masks.h"
#include "core/md5.h"
#include "core/options.h"
#include "core/strings.h"

// Nonzero selects the second main font. applyLibrarySwitch() sets it from the config, and apply()
// mirrors it into the two main font switches.
uint8_t gUseMainFont2 = 0;
// Bit 2 selects the second bookmark font; it is set with |= so that other bits survive.
uint8_t gBookFontFlags = 0;

namespace {

// Keeps just the sign of a number: 1 and 7 both give "1", -1 and -5 both give "-1". That is exact
// for the defaults used below, which are -1, 0 and 1.
constexpr const char *defaultTextOf(int type, int value) {
  return type != kSettingSwitch && type != kSettingNumber ? "" : value < 0 ? "-1" : value ? "1" : "0";
}

// The buffer starts as nullptr because init() allocates it at run time. The default goes in twice,
// as current value and as default value, so a switch or number is readable even before apply().
constexpr SettingRow makeRow(int id, int page, const char *keyword, int type, int maxLength, const char *label,
                             int defaultValue, int flags, const char *tooltip) {
  return SettingRow{id, page, keyword, type, maxLength, label, nullptr, defaultValue,
                    defaultTextOf(type, defaultValue), defaultValue, flags, tooltip};
}

constexpr SettingRow button(int id, int page, const char *label, const char *tooltip = "") {
  return makeRow(id, page, "", kSettingButton, 0, label, 0, 0, tooltip);
}
constexpr SettingRow label(int id, int page, const char *caption) {
  return makeRow(id, page, "", kSettingLabel, 0, caption, 0, 0, "");
}
// With a maxLength of 0 the row gets no buffer from init(), so getStringBuffer() would refuse it.
constexpr SettingRow infoField(int id, int page) {
  return makeRow(id, page, "", kSettingLabel, 0, "", 0, kSettingInfoField, "");
}
// The caption is the first content of the row's buffer, not a separate title: init() copies it
// there, and a later setString() replaces it. Without a keyword the row cannot be reached by
// setByKeyword().
constexpr SettingRow text(int id, int page, const char *caption = "", int maxLength = 100) {
  return makeRow(id, page, "", kSettingText, maxLength, caption, 0, 0, "");
}
// Unlike keySwitch(), this makes a row without keyword and without kSettingPersisted, so changing
// it does not touch the config file.
constexpr SettingRow toggle(int id, int page, const char *caption, int defaultValue = 0, int flags = 0,
                            const char *tooltip = "") {
  return makeRow(id, page, "", kSettingSwitch, 0, caption, defaultValue, flags, tooltip);
}
constexpr SettingRow number(int id, int page, const char *caption, int defaultValue) {
  return makeRow(id, page, "", kSettingNumber, 0, caption, defaultValue, 0, "");
}
// maxLength counts numbers here, not characters. It has to stay kSettingListCount, because
// parseList() copies that many numbers in one go.
constexpr SettingRow numberList(int id, int page) {
  return makeRow(id, page, "", kSettingList, kSettingListCount, "", 0, 0, "");
}
constexpr SettingRow keySwitch(int id, int page, const char *keyword, const char *caption, int defaultValue,
                               const char *tooltip = "") {
  return makeRow(id, page, keyword, kSettingSwitch, 0, caption, defaultValue, kSettingPersisted, tooltip);
}
// The initial text travels in the label field, from which init() fills the buffer.
constexpr SettingRow keyText(int id, int page, const char *keyword, int maxLength, const char *initial,
                             const char *tooltip = "") {
  return makeRow(id, page, keyword, kSettingText, maxLength, initial, 0, kSettingPersisted, tooltip);
}

// Rows must stand in id order without gaps, as indexOf() computes the position from the id.
// Inserting a row shifts the ids behind it, and the font code also relies on distances: the number
// list at name id + 1 and the line spacing at name id + 3. For example 174 is the name of main
// font 1, 175 its list and 177 its spacing. The builders are constexpr, so the array is filled
// before any constructor runs.
SettingRow gRows[kSettingRowCount] = {
    button(101, 0, "config"),
    button(102, 0, "workspace"),
    button(103, 0, "fonts"),
    button(104, 0, "search, edit"),
    button(105, 0, "general"),
    label(106, 1, "configuration file"),
    text(107, 1, "current path:"),
    text(108, 1),
    button(109, 1, "edit", "edit the config file with notepad."),
    button(110, 1, "reload", "read the config file again now."),
    button(111, 1, "load from ...", "choose another tarn-config.txt and use it from now on."),
    button(112, 1, "create to ...", "write the current settings into a new config file of your choice."),
    label(113, 1, "bookmarks"),
    text(114, 1, "current path:"),
    text(115, 1, "", 512),
    button(116, 1, "load from ...", "load a bookmark set from a file."),
    button(117, 1, "save to ...", "save the current bookmarks into a file of your choice."),
    button(118, 1, "clear", "remove all bookmarks of the current set."),
    button(119, 1, "recent errors", "show the bookmarks that could not be found again after a reload."),
    button(120, 1, "copy bookmarks to clipboard", "copy the bookmark list as text, to paste it elsewhere."),
    button(121, 1, "import bookmarks from clipboard", "take a bookmark list copied before as the current list."),
    keySwitch(122, 1, "addbmbottom", "add new bookmarks at the bottom",
              0, "new bookmarks go to the end of the list instead of the top."),
    label(123, 1, "Register Tarnwell in Windows Explorer"),
    toggle(124, 1, "add popup menu entry to folders, and register file extensions:", 0, 0,
           "adds \"Browse with Tarnwell\" to the popup menu of folders in Explorer. needs admin rights."),
    text(125, 1),
    toggle(126, 1, "all", 0, kSettingGreyed, "register all archive types below at once."),
    toggle(127, 1, ".zip", 0, kSettingGreyed),
    toggle(128, 1, ".jar/ear/war/aar", 0, kSettingGreyed),
    toggle(129, 1, ".tar/gz/bz2", 0, kSettingGreyed),
    toggle(130, 1, ".xpi", 0, kSettingGreyed),
    text(131, 1),
    button(132, 1, "create desktop icon", "put a Tarnwell icon onto the desktop."),
    text(133, 1),
    keySwitch(134, 1, "linux", "Linux mode", 0, "fonts and config locations for running under Wine on Linux."),
    label(135, 1, "additional infos"),
    infoField(136, 1),
    label(137, 2, "workspace"),
    text(138, 2, "current path:"),
    text(139, 2, "", 512),
    keySwitch(140, 2, "usefilemask", "use file mask:", 0, "load only files matching the file mask."),
    text(141, 2),
    keyText(142, 2, "filemask", 512, ".cpp .hpp .txt",
            "file name endings to load, separated by blanks. a leading ! excludes."),
    keySwitch(143, 2, "usedirmask", "use folder mask:", 0, "skip or select folders by the folder mask."),
    text(144, 2),
    keyText(145, 2, "dirmask", 512, "!\\tmp", "folder names to select, separated by blanks. a leading ! excludes."),
    keySwitch(146, 2, "startuploadfilter", "apply masks also to folders given at startup", 0,
              "the file and folder masks also filter a folder named on the command line."),
    keySwitch(147, 2, "autoreload", "reload changed files automatically", 0,
              "whenever Tarnwell is activated again, changed files are reloaded."),
    keySwitch(148, 2, "limitautoreload", "only below these paths:", 0,
              "check only files whose paths begin like the mask below."),
    text(149, 2),
    keyText(150, 2, "autoreloadmask", 2048, "mywork\\core mywork\\gui",
            "beginnings of paths of loaded files to check, separated by blanks."),
    keySwitch(151, 2, "reloaddelayonsize", "delay reload of large loads", 0,
              "ask before reloading when the load is larger than given."),
    keyText(152, 2, "reloaddelaysizemb", 512, "0", "size limit in megabytes for the delayed reload."),
    text(153, 2, "mb"),
    keySwitch(154, 2, "loadsub", "load sub folders", 1, "load the files of all sub folders too."),
    keySwitch(155, 2, "loadhidden", "load hidden files", 0, "load hidden files and folders too."),
    keySwitch(156, 2, "loadzips", "load archive contents", 0, "load the entries of zip, jar and tar files."),
    keySwitch(157, 2, "loadbin", "load binary files", 0, "extract the text of binary files."),
    keySwitch(158, 2, "loadutf", "detect UTF-16 files", 0, "recognise and convert UTF-16 text files."),
    keySwitch(159, 2, "appenddragdrop", "append dropped files", 0,
              "files dropped onto a view are added to the loaded texts instead of replacing them."),
    button(160, 2, "reload workspace with new settings", "load the workspace folder again with the settings above."),
    label(161, 2, "additional infos"),
    infoField(162, 2),
    label(163, 3, "font selection"),
    text(164, 3),
    text(165, 3),
    text(166, 3, "name"),
    numberList(167, 3),
    text(168, 3),
    text(169, 3, "line spacing"),
    text(170, 3),
    text(171, 3),
    toggle(172, 3, "", 1),
    text(173, 3, "main font 1:"),
    keyText(174, 3, "mainfont", 512, "fixedsys"),
    numberList(175, 3),
    button(176, 3, "change", "choose the font of the text views."),
    number(177, 3, "0", 0),
    button(178, 3, "-"),
    button(179, 3, "+"),
    text(180, 3),
    keySwitch(181, 3, "usemainfont2", "", 0, "use the second main font, for example on a large screen."),
    text(182, 3, "main font 2:"),
    keyText(183, 3, "mainfont2", 512, "Courier New"),
    numberList(184, 3),
    button(185, 3, "change"),
    number(186, 3, "", 0),
    button(187, 3, "-"),
    button(188, 3, "+"),
    text(189, 3),
    toggle(190, 3, "", 1),
    text(191, 3, "book font 1:"),
    keyText(192, 3, "bookfont", 512, "Arial"),
    numberList(193, 3),
    button(194, 3, "change"),
    number(195, 3, "", -1),
    button(196, 3, "-"),
    button(197, 3, "+"),
    text(198, 3),
    keySwitch(199, 3, "usebookfont2", "", 0, "use the second bookmark font."),
    text(200, 3, "book font 2:"),
    keyText(201, 3, "bookfont2", 512, "Courier New"),
    numberList(202, 3),
    button(203, 3, "change"),
    number(204, 3, "", 0),
    button(205, 3, "-"),
    button(206, 3, "+"),
    text(207, 3),
    text(208, 3),
    text(209, 3, "menu font:"),
    keyText(210, 3, "menufont", 512, "Courier New"),
    numberList(211, 3),
    button(212, 3, "change"),
    text(213, 3),
    text(214, 3),
    text(215, 3),
    text(216, 3),
    text(217, 3),
    text(218, 3),
    button(219, 3, "reset to defaults", "set all five fonts back to their defaults."),
    text(220, 3),
    label(221, 3, "additional infos"),
    infoField(222, 3),
    label(223, 4, "whenever a new view is created, activate ..."),
    keySwitch(224, 4, "autofilter", "auto filter", 1, "show only the matching lines while typing a search."),
    keySwitch(225, 4, "casesearch", "case sensitive search", 0, "upper and lower case letters differ in searches."),
    keySwitch(226, 4, "searchseq", "search words in sequence", 1, "several search words must appear in the order typed."),
    keySwitch(227, 4, "markcase", "mark case", 0, "highlight hits only where the letter case is the same."),
    keySwitch(228, 4, "accentsearch", "accent sensitive search", 1, "a search for e finds no accented forms."),
    keySwitch(229, 4, "allowops", "search operators", 1, "AND, OR, NOT and * act as operators in searches."),
    keySwitch(230, 4, "punctsearch", "punctuation sensitive search", 1,
              "quotes, slashes and commas match only themselves."),
    keySwitch(231, 4, "oneclicksearch", "one click search", 0, "a click on a word searches for it."),
    keySwitch(232, 4, "highresultline", "highlight result lines", 0, "mark the whole line of each hit."),
    keySwitch(233, 4, "markexcluded", "mark excluded files", 0, "show files outside the path mask in grey."),
    label(234, 4, "text editor settings"),
    keySwitch(235, 4, "oneclickedit", "one click edit", 0, "a click into the text starts editing."),
    keySwitch(236, 4, "doubleclicksave", "double click save", 0, "a double click saves an edited text."),
    keySwitch(237, 4, "hieditres", "highlight edit results", 1, "mark search hits also in edited texts."),
    keySwitch(238, 4, "autoinsert", "auto insert", 0, "typing inserts text instead of searching."),
    keySwitch(239, 4, "blanktabs", "TAB inserts blanks", 0, "the TAB key inserts blanks."),
    keySwitch(240, 4, "autoindent", "auto indent", 0, "a new line starts at the indentation of the previous one."),
    keySwitch(241, 4, "freecursor", "free cursor", 0, "the cursor may stand beyond the end of a line."),
    label(242, 4, "external text editor command"),
    keyText(243, 4, "runeditor", 512, "notepad \"$absfile\"",
            "the editor program and its arguments; $absfile stands for the file's full name."),
    button(244, 4, "select", "choose the editor program."),
    keySwitch(245, 4, "popupexteditor", "icon popup edits externally", 0,
              "the edit icon of the popup opens the external editor."),
    toggle(246, 4, ""),
    text(247, 4),
    keySwitch(248, 4, "enablescratch", "enable scratch folder", 0, "keep edited texts in the scratch folder."),
    keyText(249, 4, "scratchfolder", 512, "", "the folder for scratch texts."),
    label(250, 4, "additional infos"),
    infoField(251, 4),
    label(252, 5, "general settings"),
    keySwitch(253, 5, "saveConfigOnExit", "", 1),
    keySwitch(254, 5, "saveConfigOnCtrlS", "", 1),
    keySwitch(255, 5, "assist", "assist", 1, "show hints for the next steps."),
    keySwitch(256, 5, "scrollall", "scroll bars", 1, "show scroll bars also with vertical tiling."),
    keySwitch(257, 5, "esccloseapp", "ESC closes the application", 1, "ESC in an idle view closes it."),
    keySwitch(258, 5, "appexitask", "ask before exit", 0, "ask before the last view closes."),
    keySwitch(259, 5, "textoverbook", "text over bookmarks", 0, "text is painted over the bookmark column."),
    keySwitch(260, 5, "bookmarktabsize", "bookmarks keep tab size", 1, "a bookmark remembers the tab size of its view."),
    keySwitch(261, 5, "autosuggest", "suggest words", 1, "suggest completions while typing a search."),
    keySwitch(262, 5, "savesuggest", "save suggestions", 1, "keep the suggested words for the next start."),
    keySwitch(263, 5, "globaldict", "global dictionary", 0, "collect the words of all loaded texts for suggestions."),
    keySwitch(264, 5, "snapautoreload", "reload snapfiles automatically", 0, "changed snapfiles are reloaded too."),
    keySwitch(265, 5, "oneclickresize", "one click resize", 1, "a click on a view border resizes the views."),
    keySwitch(266, 5, "loadrelnames", "relative names", 1, "show file names relative to the loaded folder."),
    keySwitch(267, 5, "displaycache", "display cache", 1, "keep painted rows to repaint faster."),
    keySwitch(268, 5, "invertsurf", "invert mouse surf", 0, "mouse surfing moves the other way."),
    keySwitch(269, 5, "localhighlight", "local highlight", 0, "word highlights apply only to their own view."),
    keySwitch(270, 5, "showspeed", "show load speed", 1, "the load report tells how fast the load was."),
    keySwitch(271, 5, "showmiles", "speed in miles", 0, "load speeds are shown in miles instead of kilometres."),
    keySwitch(272, 5, "clipLoadTop", "clipboard load at top", 1),
    keySwitch(273, 5, "clipLoadBottom", "clipboard load at bottom", 0),
    keySwitch(274, 5, "clipAppendUseSeparator", "separator on clipboard append", 0),
    keySwitch(275, 5, "enableMouseBookDelay", "delay search over bookmarks", 0,
              "searching waits while the mouse is over the bookmarks."),
    keySwitch(276, 5, "enableHorizontalSurf", "horizontal mouse surf", 1, "mouse surfing also scrolls sideways."),
    keySwitch(277, 5, "enableClipAutomation", "clipboard automation", 0),
    text(278, 5),
    text(279, 5, "back/forward history stores up to"),
    keyText(280, 5, "historymaxsteps", 512, "15", "how many positions the back and forward buttons keep, up to 15."),
    text(281, 5, "steps"),
    keySwitch(282, 5, "trimoncopy", "trim copied lines", 1, "blanks around copied lines are removed."),
    keySwitch(283, 5, "trimkeepfirst", "keep indentation of first line", 1,
              "trimming keeps the indentation of the first copied line."),
    keySwitch(284, 5, "loadshow", "show text while loading", 1, "the loading view shows the text passing by."),
    keySwitch(285, 5, "loadshowfull", "full load display", 0, "the loading view shows whole lines."),
    label(286, 5, "network text"),
    keySwitch(287, 5, "netTextReceive", "receive network text", 0),
    keyText(288, 5, "netTextReceivePort", 512, "21323"),
    text(289, 5, "storing"),
    keyText(290, 5, "netTextLines", 512, "3000"),
    text(291, 5, "lines x"),
    keyText(292, 5, "netTextCharsPerLine", 512, "1000"),
    text(293, 5, "chars"),
    keySwitch(294, 5, "netRawAutoLF", "line ends for raw network text", 0),
    button(295, 5, "Check for updates (Website)", "open the Tarnwell web page to look for a newer version."),
    label(296, 5, "additional infos"),
    infoField(297, 5),
};

// Per font slot: the name row; the list row follows it, the line-spacing row is 3 further.
const int kFontNameIds[kFontSlots] = {kSettingMainFont, kSettingMainFont2, kSettingBookFont, kSettingBookFont2,
                                      kSettingMenuFont};

// Callers ask this before they look at the row type: a font name row is also a text row, but its
// config value carries the number list too.
bool isFontNameId(int id) {
  for (int slot = 0; slot < kFontSlots; slot++)
    if (kFontNameIds[slot] == id) return true;
  return false;
}

// A list row uses its char buffer as an array of 32-bit numbers; the memory comes from calloc and
// is aligned for that.
int32_t *listOf(SettingRow *row) { return reinterpret_cast<int32_t *>(row->buffer); }

}  // namespace

TARN_APP_GLOBAL ConfigTable gConfigTable;

// The object points at the shared static array and owns no copy, so a second ConfigTable would
// change the same settings.
ConfigTable::ConfigTable() : rows(gRows), rowCount(kSettingRowCount) {}

// The position is the distance from the first id: with 101 as first id, 107 gives index 6. An id
// outside the table gives -1, with a log message unless quiet is set.
int ConfigTable::indexOf(int id, bool quiet) const {
  if (id >= kSettingFirstId && id < kSettingFirstId + rowCount) return id - kSettingFirstId;
  if (!quiet) logError(0, "conf.wrong.id %d", id);
  return -1;
}

// Returns nullptr for an unknown id, so callers have to test the result before using it. The
// pointer leads into the table itself, and changes through it skip the checks and the touch of the
// setters.
SettingRow *ConfigTable::row(int id, bool quiet) {
  int index = indexOf(id, quiet);
  return index < 0 ? nullptr : &rows[index];
}

// May be called again: existing buffers are kept and refilled, so pointers handed out by
// getStringBuffer() stay valid while their content goes back to the initial text. It stops at the
// first failed allocation, leaving later rows without a buffer.
int ConfigTable::init() {
  for (int i = 0; i < rowCount; i++) {
    SettingRow &r = rows[i];
    if (r.maxLength <= 0) continue;
    // The size has to cover maxLength + 1 characters for a text row and maxLength 32-bit numbers
    // for a list row, as the setters write up to those limits.
    int size = settingBufferSize(r);
    if (!r.buffer) r.buffer = static_cast<char *>(calloc(1, size));
    if (!r.buffer) return reportOutOfMemory(21120, size) + 9;
    memset(r.buffer, 0, size);
    if (r.type == kSettingText) strcopy(r.buffer, r.label, r.maxLength + 1);
  }
  return 0;
}

// Order matters: the first loop puts switches and numbers back to their defaults, so whatever
// reflects the real state of the program has to be written after it.
int ConfigTable::apply() {
  for (int i = 0; i < rowCount; i++) {
    SettingRow &r = rows[i];
    if (r.type == kSettingSwitch || r.type == kSettingNumber)
      r.value = r.defaultValue;
    else if (r.type == kSettingText && r.buffer && r.defaultText[0])
      strcopy(r.buffer, r.defaultText, r.maxLength + 1);
  }
  // The order must match the rows that start at kSettingRegisterZip, because the index is added to
  // that id. The second row also names ear, war and aar, but its state is taken from .jar alone.
  static const char *const kExtensions[] = {".zip", ".jar", ".tar", ".xpi"};
  bool registered = gShellHooks.isArchiveClassRegistered();
  // The file type switches can be used only while the archive class is registered; otherwise they
  // are greyed.
  for (int id = kSettingRegisterAll; id <= kSettingRegisterXpi; id++) setControlEnabled(id, registered);
  if (registered) {
    setRawInt(kSettingRegisterFolder, 1);
    for (int i = 0; i < 4; i++) setRawInt(kSettingRegisterZip + i, gShellHooks.isExtensionRegistered(kExtensions[i]));
  }
  // Has to follow the loop above, which resets the line-spacing numbers as well and would undo the
  // spacing stored here.
  setDefaultFonts();
  // The two switches of a font pair are always written as opposites. setRawInt() is used because
  // the second switch is a persisted row, and setInt() would touch the config file for a mere
  // mirror of the flag.
  setRawInt(kSettingUseMainFont1, !gUseMainFont2);
  setRawInt(kSettingUseMainFont2, gUseMainFont2 != 0);
  setRawInt(kSettingUseBookFont1, !(gBookFontFlags & 2));
  setRawInt(kSettingUseBookFont2, (gBookFontFlags & 2) != 0);
  return 0;
}

// 0 with the row of the wanted type; 1 for a bad id (logged by the lookup); 2 for another type.
int ConfigTable::checkedRow(int id, int type, SettingRow **out) {
  *out = row(id);
  if (!*out) return 1;
  return (*out)->type == type ? 0 : 2;
}

// Never returns null: a bad id or a row of another type gives an empty string after a log message.
// Otherwise the result is the row's own buffer, so its content changes with the next setString()
// on that id.
const char *ConfigTable::getString(int id) {
  int maxLength;
  const char *buffer = getStringBuffer(id, &maxLength);
  return buffer ? buffer : "";
}

// Gives direct access to the text. maxLength excludes the terminating zero and is written only on
// success. Whoever writes through the pointer bypasses the checks of setString() and has to call
// touchIfPersisted() where the change should reach the config file.
char *ConfigTable::getStringBuffer(int id, int *maxLength) {
  SettingRow *r;
  int check = checkedRow(id, kSettingText, &r);
  // Result 1 was already logged by the lookup, so just the wrong type needs a message here.
  if (check == 2) logError(0, "conf.no.string %d", id);
  if (check) return nullptr;
  if (!r->buffer) {
    logError(0, "conf.no.strptr %d", id);
    return nullptr;
  }
  *maxLength = r->maxLength;
  return r->buffer;
}

// The editor is started as a program with its arguments: nothing in the command may chain
// or redirect commands, and a web address is no editor.
static bool isEditorCommand(const char *text) {
  if (strstr(text, "://")) return false;
  // Bytes are read as unsigned, since a signed char from 128 up would be negative and count as a
  // control character, refusing paths with accented letters. A tab may separate arguments; a line
  // break is refused.
  for (const unsigned char *p = (const unsigned char *)text; *p; p++)
    if (strchr("&|<>^`", *p) || (*p < 32 && *p != '\t')) return false;
  return true;
}

// The range of a text row that holds a count or a port; false for other rows. Only the history
// depth has a meaning below zero (off).
static bool numberRowRange(int id, int32_t *low, int32_t *high) {
  *low = 0;
  *high = INT32_MAX;
  // low and high already hold 0 and INT32_MAX here, so each case changes just the limit that
  // differs. A port is a 16-bit number, hence 65535.
  switch (id) {
    case kSettingHistoryMaxSteps: *low = INT32_MIN; return true;
    case kSettingReloadDelaySizeMb:
    case kSettingNetTextLines:
    case kSettingNetTextCharsPerLine: return true;
    case kSettingNetTextReceivePort: *high = 65535; return true;
    default: return false;
  }
}

// A number text within the range; a text without digits counts 0, as it always did.
static bool isNumberText(const char *text, int32_t low, int32_t high) {
  // Must come before atoi(), whose result is undefined for a number that does not fit an int. For
  // the port row "70000" passes this test but fails the range test below.
  if (!configNumberFits(text)) return false;
  int n = atoi(text);
  return n >= low && n <= high;
}

// Every check comes before the copy, so refused text leaves the old value in place and does not
// touch the config file. Returns 0 when stored. text must not be null.
int ConfigTable::setString(int id, const char *text) {
  int maxLength;
  char *buffer = getStringBuffer(id, &maxLength);
  if (!buffer) return 9;
  // A text of exactly maxLength characters still fits, as the buffer has one more place for the
  // terminating zero.
  if ((int)strlen(text) > maxLength) return logError(0, "string too long for id=%d", id) + 9;
  if (id == kSettingRunEditor && !isEditorCommand(text))
    return logError(0, "runeditor: not an editor command, refused: %.80s", text) + 9;
  int32_t low, high;
  // Rows such as the port keep their number as text, so the range has to be checked here;
  // getTextNumber() later converts without any check.
  if (numberRowRange(id, &low, &high) && !isNumberText(text, low, high))
    return logError(0, "%s: use a number of %ld to %ld, refused: %.40s", row(id)->keyword, (long)low, (long)high,
                    text) + 9;
  strcopy(buffer, text, maxLength + 1);
  touchIfPersisted(id);
  return 0;
}

// Returns 0 for a bad id or a row without a number, so a caller cannot tell that from a real 0
// except by the log.
int ConfigTable::getInt(int id) {
  SettingRow *r = row(id);
  if (!r) return 0;
  if (r->type == kSettingSwitch || r->type == kSettingNumber) return r->value;
  logError(0, "int. #21120902 %d %d", id, r->type);
  return 0;
}

// Changes the value without touching the config file. apply() uses it to show a state that did not
// come from the user; setInt() is the variant for real changes.
int ConfigTable::setRawInt(int id, int value) {
  SettingRow *r = row(id);
  if (!r) return 9;
  if (r->type != kSettingSwitch && r->type != kSettingNumber)
    return logError(0, "int. #21120901 %d %d", id, value) + 9;
  r->value = value;
  return 0;
}

int ConfigTable::setInt(int id, int value) {
  int status = setRawInt(id, value);
  if (!status) touchIfPersisted(id);
  return status;
}

// Anything nonzero counts as on: 5 becomes 0, and 0 becomes 1. The new value is returned.
int ConfigTable::toggle(int id) {
  int value = !getInt(id);
  setInt(id, value);
  return value;
}

// An index outside the list reads as 0, the same as a number that was never set.
int ConfigTable::getListItem(int id, int index) {
  SettingRow *r;
  int check = checkedRow(id, kSettingList, &r);
  if (check == 2) return logError(0, "int. #2112703 %d %d", id, index) + 9;
  if (check || !r->buffer || index < 0 || index >= r->maxLength) return 0;
  return listOf(r)[index];
}

int ConfigTable::setListItem(int id, int index, int value) {
  SettingRow *r;
  int check = checkedRow(id, kSettingList, &r);
  if (check == 2) return logError(0, "int. #2112702 %d %d", id, index) + 9;
  if (check || !r->buffer) return 9;
  // An index outside the list is not an error: nothing is stored, the config file is not touched
  // and the result is still 0.
  if (index < 0 || index >= r->maxLength) return 0;
  listOf(r)[index] = value;
  touchIfPersisted(id);
  return 0;
}

// The numbers of a list text, separated by commas; false (after a message) for more than
// count numbers or one that does not fit in 32 bits.
static bool readList(int id, const char *text, int32_t *values, int count) {
  // Shorter lists are accepted: numbers that are not given keep what the caller put into values,
  // which is 0 for both callers.
  int n = 0;
  for (const char *p = text; *p;) {
    // Tested before a number is stored, so values cannot be overrun. A comma after the last number
    // is fine: with count 8, "1,2,3,4,5,6,7,8," ends the loop at the terminating zero before this
    // test is reached again.
    if (n == count) {
      logError(0, "config overflow %d %d", id, n);
      return false;
    }
    if (!configNumberFits(p)) {
      logError(0, "number too large in list %d: %.40s", id, p);
      return false;
    }
    // atoi() stops at the comma, so the text needs no cutting up.
    values[n++] = atoi(p);
    const char *comma = strchr(p, ',');
    if (!comma) break;
    p = comma + 1;
  }
  return true;
}

// Replaces the whole list: "8,12" stores 8 and 12 and sets the remaining numbers to 0.
int ConfigTable::parseList(int id, const char *text) {
  SettingRow *r;
  int check = checkedRow(id, kSettingList, &r);
  if (check == 2) return logError(0, "int. #2112701 %d", id) + 9;
  if (check || !r->buffer) return 9;
  // Parsing goes into this local array first, so that a text refused halfway leaves the row as it
  // was.
  int32_t values[kSettingListCount] = {};
  if (!readList(id, text, values, r->maxLength)) return 9;
  // Copies kSettingListCount numbers whatever the row's maxLength says, which works because
  // numberList() gives its rows exactly that length.
  memcpy(listOf(r), values, sizeof values);
  touchIfPersisted(id);
  return 0;
}

// Returns 1 for a row that is not kept in the config file, which is no failure; the setters ignore
// the result. The number lists and line spacings of fonts are such rows, so changing them alone
// leaves the config file untouched.
int ConfigTable::touchIfPersisted(int id) {
  SettingRow *r = row(id);
  if (!r) return 9;
  if (!(r->flags & kSettingPersisted)) return 1;
  gConfigFile.touch(id);
  return 0;
}

// Changes just the greyed flag. The value stays, and the setters still work on a greyed row.
int ConfigTable::setControlEnabled(int id, bool on) {
  SettingRow *r = row(id);
  if (!r) return 9;
  r->flags = on ? r->flags & ~kSettingGreyed : r->flags | kSettingGreyed;
  return 0;
}

// Stores the pointer, not a copy, so the text has to outlive its use in the table.
int ConfigTable::setTooltip(int id, const char *text) {
  SettingRow *r = row(id);
  if (!r) return 9;
  r->tooltip = text;
  return 0;
}

// The character sets a text font can be made in (the symbol set draws no letters).
static bool textCharset(int charset) {
  static const int kSets[] = {ANSI_CHARSET,      DEFAULT_CHARSET,  MAC_CHARSET,     SHIFTJIS_CHARSET, HANGEUL_CHARSET,
                              JOHAB_CHARSET,     GB2312_CHARSET,   CHINESEBIG5_CHARSET, GREEK_CHARSET, TURKISH_CHARSET,
                              VIETNAMESE_CHARSET, HEBREW_CHARSET,  ARABIC_CHARSET,  BALTIC_CHARSET,   RUSSIAN_CHARSET,
                              THAI_CHARSET,      EASTEUROPE_CHARSET, OEM_CHARSET};
  for (int set : kSets)
    if (set == charset) return true;
  return false;
}

// A main or bookmark font list (width, height, weight, spacing, pitch, quality, precision,
// charset) whose font would draw no readable text.
static bool fontListUnusable(const int32_t *values) {
  // A width of 0 is allowed because Windows then chooses one to suit the height. A list that stops
  // early has charset 0, which is ANSI_CHARSET and passes, but "Arial,7" is refused because its
  // missing height counts as 0.
  return values[0] < 0 || values[0] > 300 || values[1] < 1 || values[1] > 300 || values[2] < 0 || values[2] > 1000 ||
         !textCharset(values[7]);
}

// A font value: "default", or the face name, a comma and the numbers of the font list.
static int setFontByKeyword(ConfigTable *table, int id, const char *keyword, const char *text) {
  // Leaves the font rows as they are and reports success, so the font set before, such as the one
  // from setDefaultFonts(), stays. Note that success is 1 in this function, not 0.
  if (!strcmp(text, "default")) return 1;
  const char *comma = strchr(text, ',');
  if (!comma) return logError(0, "wrong font syntax: %s %s", keyword, text) + 9;
  // face below holds 191 characters, so 190 is the longest name that fits with its terminating
  // zero.
  if (comma - text > 190) return logError(0, "font name too long: %s %s", keyword, text) + 9;
  int32_t values[kSettingListCount] = {};
  // The numbers are read once just for checking. Storing name or list before that would leave a
  // half-changed font when the value is refused.
  if (!readList(id + 1, comma + 1, values, kSettingListCount)) return 9;
  // The menu font is exempt from this check; its numbers are taken as given.
  if (id != kSettingMenuFont && fontListUnusable(values))
    return logError(0, "font would draw no readable text, use height 1 to 300, width 0 to 300, weight 0 to 1000 and "
                       "a text charset: %s %s",
                    keyword, text) + 9;
  if (table->parseList(id + 1, comma + 1)) return 9;
  char face[191];
  // The third argument counts the terminating zero: for "Courier New,0,19" the comma is at 11, so
  // 12 is passed and the name ends before the comma.
  strcopy(face, text, (int)(comma - text) + 1);
  table->setString(id, face);
  // Line spacing is held twice, as the fourth number of the list and in its own number row, and
  // both have to agree. The menu font has no such row: three ids after its name stands a text row,
  // which setInt() would refuse.
  if (id != kSettingMenuFont) table->setInt(id + 3, table->getListItem(id + 1, 3));
  return 1;
}

// Passes a switch on to the code that acts on it, as storing the row value alone has no effect
// there. Ids without a case need nothing more.
void applyLibrarySwitch(int id, int number) {
  switch (id) {
    case kSettingLoadSub: setWithSubdirs(number != 0); break;
    case kSettingLoadHidden: setIncludeHidden(number != 0); break;
    case kSettingLoadZips: setArchiveLoading(number != 0, number != 0); break;
    case kSettingLoadBin: setIncludeBinary(number != 0); break;
    case kSettingLoadUtf: setDetectUtf16(number != 0); break;
    // Turning on the second font also clears the switch of the first, keeping the pair exclusive.
    // A value of 0 changes neither the flag nor the other switch. The bookmark font pair below
    // works the same way.
    case kSettingUseMainFont2:
      if (number) {
        gUseMainFont2 = 1;
        gConfigTable.setInt(kSettingUseMainFont1, 0);
      }
      break;
    case kSettingUseBookFont2:
      if (number) {
        gBookFontFlags |= 2;
        gConfigTable.setInt(kSettingUseBookFont1, 0);
      }
      break;
  }
}

// Returns 1 when a row was set, 0 for an unknown keyword and 9 when the value was refused. The
// caller supplies the value in both forms: text is used for text, list and font rows, number for
// switches and number rows. The letter case of the keyword does not matter.
int ConfigTable::setByKeyword(const char *keyword, const char *text, int number) {
  int result = 0;
  for (int i = 0; i < rowCount; i++) {
    SettingRow &r = rows[i];
    if (!r.keyword[0] || !equalsNoCase(r.keyword, keyword)) continue;
    // One click search and one click edit exclude each other, and whichever is already on wins:
    // with oneclicksearch on, turning on oneclickedit is refused. Turning either off always
    // passes, so to swap them the active one has to be turned off first.
    if (number && r.id == kSettingOneClickSearch && getInt(kSettingOneClickEdit))
      return logError(0, "config: oneclickedit excludes oneclicksearch") + 9;
    if (number && r.id == kSettingOneClickEdit && getInt(kSettingOneClickSearch))
      return logError(0, "config: oneclicksearch excludes oneclickedit") + 9;
    int status = 0;
    // Must be asked before the text case, since font name rows are text rows too and would
    // otherwise store the numbers as part of the face name.
    if (isFontNameId(r.id)) {
      status = setFontByKeyword(this, r.id, keyword, text);
      if (status != 1) return status;
      status = 0;
    } else if (r.type == kSettingText) {
      status = setString(r.id, text);
    } else if (r.type == kSettingSwitch || r.type == kSettingNumber) {
      status = setInt(r.id, number);
    } else if (r.type == kSettingList) {
      status = parseList(r.id, text);
    } else {
      continue;
    }
    if (status) return 9;
    // Reached only after the value was accepted, so a refused line is neither mapped to the row
    // nor passed on to the loader.
    gConfigFile.mapKeywordLine(r.id, keyword);
    applyLibrarySwitch(r.id, number);
    result = 1;
  }
  return result;
}

// Returns 0 for an unknown keyword; that cannot be mistaken for a row, as the ids start at 101.
int ConfigTable::keywordId(const char *keyword) const {
  for (int i = 0; i < rowCount; i++)
    if (rows[i].keyword[0] && equalsNoCase(rows[i].keyword, keyword)) return rows[i].id;
  return 0;
}

// Condenses the texts, numbers and lists of an id range, both ends included, into 64 bits, so two
// states can be compared by one value. Switches, labels and buttons add nothing: toggling a switch
// leaves the hash the same. The rows are fed in id order, so reordering them changes the result.
uint64_t ConfigTable::hashRange(int firstId, int lastId) {
  PXKMD5 md5;
  for (int id = firstId; id <= lastId; id++) {
    // The quiet lookup leaves the message to the branch below, and the result is then 0.
    SettingRow *r = row(id, true);
    if (!r) {
      logError(0, "int. #21121101 %d", id);
      return 0;
    }
    if (r->type == kSettingText && r->buffer)
      md5.update(r->buffer, strlen(r->buffer));
    else if (r->type == kSettingNumber)
      md5.update(&r->value, 4);
    else if (r->type == kSettingList && r->buffer)
      md5.update(r->buffer, r->maxLength * 4);
  }
  uint64_t hash = 0;
  // Takes the first 8 of the 16 digest bytes.
  memcpy(&hash, md5.digest(), 8);
  return hash;
}

// Turns a slot from 0 to kFontSlots - 1 into the id of its name row. 0 stands for a wrong slot,
// which the callers test before they add an offset to the id.
static int fontNameId(int slot) {
  if (slot >= 0 && slot < kFontSlots) return kFontNameIds[slot];
  logError(0, "wrong fnum %d", slot);
  return 0;
}

const char *ConfigTable::fontName(int slot) {
  int id = fontNameId(slot);
  return id ? getString(id) : "";
}

int ConfigTable::setFontName(int slot, const char *name) {
  int id = fontNameId(slot);
  return id ? setString(id, name) : 9;
}

// Stores everything except the face name, which needs setFontName(). That call is also what
// touches the config file, because the rows written here are not persisted themselves.
int ConfigTable::setFontSpec(int slot, const LOGFONTA *font, int lineSpacing) {
  int id = fontNameId(slot);
  if (!id) return 9;
  // The order is the list format shared with fontSpec(), fontListUnusable() and the saved config
  // lines, so it cannot be changed in one place alone. Windows takes a negative lfHeight as
  // character height; the list keeps it positive, so -12 is stored as 12.
  const int values[kSettingListCount] = {(int)font->lfWidth,       -(int)font->lfHeight, (int)font->lfWeight,
                                         lineSpacing,              font->lfPitchAndFamily, font->lfQuality,
                                         font->lfOutPrecision,     font->lfCharSet};
  for (int i = 0; i < kSettingListCount; i++)
    if (setListItem(id + 1, i, values[i])) return 9;
  if (id != kSettingMenuFont) setInt(id + 3, lineSpacing);
  return 0;
}

// The reverse of setFontSpec(), with the face name added. For a wrong slot the font is all zero,
// and lineSpacing is not written.
int ConfigTable::fontSpec(int slot, LOGFONTA *font, int *lineSpacing) {
  // Fields the list does not hold, such as italic, underline and escapement, have to be 0 rather
  // than random.
  memset(font, 0, sizeof *font);
  int id = fontNameId(slot);
  if (!id) return 9;
  int list = id + 1;
  font->lfWidth = getListItem(list, 0);
  font->lfHeight = -getListItem(list, 1);
  font->lfWeight = getListItem(list, 2);
  *lineSpacing = getListItem(list, 3);
  font->lfPitchAndFamily = (BYTE)getListItem(list, 4);
  font->lfQuality = (BYTE)getListItem(list, 5);
  font->lfOutPrecision = (BYTE)getListItem(list, 6);
  font->lfCharSet = (BYTE)getListItem(list, 7);
  // LF_FACESIZE is 32 with the terminating zero, so a longer name from the settings is cut here.
  strcopy(font->lfFaceName, fontName(slot), LF_FACESIZE);
  return 0;
}

// Writes name, list and spacing of each slot through the normal setters, replacing the font names
// that init() took from the table. gConfigFile.linuxMode has to be set before, as it decides the
// main font.
int ConfigTable::setDefaultFonts() {
  struct FontDefault {
    const char *face;
    int width, height, weight, lineSpacing;
  };
  // In slot order, as in kFontNameIds: main font 1 and 2, bookmark font 1 and 2, menu font.
  static const FontDefault kWindows[kFontSlots] = {{"Fixedsys", 8, 12, 400, 0},
                                                   {"Courier New", 0, 19, 700, 0},
                                                   {"Arial", 7, 10, 500, -1},
                                                   {"Courier New", 0, 13, 500, 0},
                                                   {"Arial", 8, 18, 800, 0}};
  static const FontDefault kLinuxMain = {"Courier New", 8, 18, 600, -2};
  for (int slot = 0; slot < kFontSlots; slot++) {
    const FontDefault &f = slot == 0 && gConfigFile.linuxMode ? kLinuxMain : kWindows[slot];
    // Starting from zero leaves pitch, quality and precision at their defaults and the charset at
    // ANSI_CHARSET, which fontListUnusable() accepts when the saved line is read again.
    LOGFONTA font = {};
    font.lfWidth = f.width;
    font.lfHeight = -f.height;
    font.lfWeight = f.weight;
    if (setFontName(slot, f.face) || setFontSpec(slot, &font, f.lineSpacing)) return 9;
  }
  return 0;
}

// Returns 1 with a line in out, 0 when there is nothing to write, and another value after an
// error. The line has the form that setByKeyword() understands, without a line end.
int ConfigTable::formatEntry(int id, char *out, int size) {
  SettingRow *r = row(id, true);
  if (!r) return 0;
  if (!r->keyword[0]) return logError(0, "missing cstore key for %d", id) + 9;
  if (r->type != kSettingText && r->type != kSettingSwitch && r->type != kSettingNumber && r->type != kSettingList)
    return 0;
  snprintf(out, size, "%s ", r->keyword);
  // Tested before the text type, or the numbers would be lost. With the Windows defaults main font
  // 1 becomes "mainfont Fixedsys,8,12,400,0,0,0,0,0".
  if (isFontNameId(id)) {
    strcatf(out, size, "%s", getString(id));
    for (int i = 0; i < kSettingListCount; i++) strcatf(out, size, ",%d", getListItem(id + 1, i));
  } else if (r->type == kSettingText) {
    strcatf(out, size, "%s", getString(id));
  } else if (r->type == kSettingSwitch) {
    strcatf(out, size, "%s", r->value ? "yes" : "no");
  } else if (r->type == kSettingNumber) {
    strcatf(out, size, "%d", r->value);
  } else {
    // Leaves a comma after the last number, which readList() accepts.
    for (int i = 0; i < r->maxLength; i++) strcatf(out, size, "%d,", getListItem(id, i));
  }
  return 1;
}

// Passes on any result of formatEntry() other than 1 and then writes nothing, so a row that cannot
// be saved leaves no empty line.
int ConfigTable::writeEntry(bool noLeadingBreak, FILE *file, int id) {
  char line[kConfigEntrySize];
  int status = formatEntry(id, line, sizeof line);
  if (status != 1) return status;
  // The line end is written out as CR LF, so the file has to be open in binary mode; in text mode
  // Windows would turn it into CR CR LF.
  fprintf(file, "%s%s\r\n", noLeadingBreak ? "" : "\r\n", line);
  return 1;
}

// Gives one more than the number of steps set, limited to 16: 5 gives 6, while 15 and 40 both give
// 16. Zero and below give 0, which turns the history off.
int ConfigTable::historyMaxSteps() {
  int steps = atoi(getString(kSettingHistoryMaxSteps));
  if (steps <= 0) return 0;
  // A setting of 1 is raised to the same 3 that a setting of 2 gives.
  if (steps == 1) return 3;
  return steps < 16 ? steps + 1 : 16;
}

// 0 comes back both when the switch is off and when the size itself is 0.
int ConfigTable::reloadDelayMb() {
  return getInt(kSettingReloadDelayOnSize) ? atoi(getString(kSettingReloadDelaySizeMb)) : 0;
}

// A mask of nothing but blanks and tabs counts as switched off, even with its switch on.
bool ConfigTable::maskActive(int switchId, int textId) {
  if (!getInt(switchId)) return false;
  for (const char *p = getString(textId); *p; p++)
    if (*p != ' ' && *p != '\t') return true;
  return false;
}

// A path that is too long is not cut, as a cut path would name another file. The row gets a fixed
// name instead, and the result 9 tells the caller that its path was not taken.
int ConfigTable::setBookmarkPath(const char *path) {
  int maxLength;
  char *buffer = getStringBuffer(kSettingBookmarkPath, &maxLength);
  if (!buffer) return 9;
  if ((int)strlen(path) <= maxLength) return setString(kSettingBookmarkPath, path);
  setString(kSettingBookmarkPath, "zz-bookmarks");
  return 9;
}

// With alsoBookmarks the bookmark path follows the workspace path, and the result is then that of
// setBookmarkPath(). A path that is too long empties the workspace row, returns 9 and leaves the
// bookmark path alone.
int ConfigTable::setWorkspacePath(const char *path, bool alsoBookmarks) {
  int maxLength;
  char *buffer = getStringBuffer(kSettingWorkspacePath, &maxLength);
  if (!buffer) return 9;
  if ((int)strlen(path) > maxLength) {
    buffer[0] = 0;
    return 9;
  }
  setString(kSettingWorkspacePath, path);
  return alsoBookmarks ? setBookmarkPath(path) : 0;
}

int ConfigTable::getTextNumber(int id) { return atoi(getString(id)); }

// Goes through setString(), so the range of the row applies: -1 for the port is refused with 9 and
// the old number stays. The longest int, -2147483648, needs 12 characters with its zero and fits
// in the 20.
int ConfigTable::setTextNumber(int id, int value) {
  char text[20];
  snprintf(text, sizeof text, "%d", value);
  return setString(id, text);
}

// Works in the row's own buffer, which is enough because the length does not change: "a/b/c"
// becomes "a-b-c". Backslashes stay as they are.
void ConfigTable::bookmarkPathSlashesToDashes() {
  int maxLength;
  char *buffer = getStringBuffer(kSettingBookmarkPath, &maxLength);
  if (!buffer) return;
  for (char *p = buffer; *p; p++)
    if (*p == '/') *p = '-';
}

void setArchiveLoading(uint8_t on, uint8_t walkContents) { setArchiveMode(on, walkContents); }
