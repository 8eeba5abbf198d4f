// The configuration text built into the program: parsed at start when no configuration
// file is found, and the template of a new one. Its wording documents the file's rules.

extern const char kBuiltinConfigText[];

// Supplies a complete configuration as one constant text. Only plain settings are active in it:
// each starts at the first column, many with a remark behind the value. The user commands and the
// <Language blocks appear only as indented examples inside remark blocks, so the text binds no key
// and adds no language by itself. config-version stands ahead of the other settings because the
// rules in the text want it first. Those rules apply to the text itself, so a change to how the
// configuration is read has to be matched in the wording and in the settings here.
const char kBuiltinConfigText[] = R"CONFIG(
// Tarnwell configuration. Tarnwell - browse and search the text of many files at once. https://tarnwell.example.org/

config-version 156

/*
   How this file is read
   =====================
   - Every setting is one line: a key, one or more blanks, and the value.
     Do not write '=' between key and value.
   - Lines beginning with // are remarks, and so is everything from the
     last // of a value on, together with the blanks before it.
     A value that itself contains // (a web address, say) therefore needs
     to be the last thing on its line and loses its end: avoid such values.
   - A block beginning with a line /* and ending with a line that holds
     just the closing mark is a remark block, like this one. Nothing may
     follow the closing mark on its line.
   - Lines must start at the first column. A line that starts with a blank
     or a TAB ends the reading of this file: the rest is ignored.
   - The first setting must be config-version.
   - Switches take yes, true or on, and no, false or off. Numbers are
     decimal, or hexadecimal when they begin with 0x.
   - The word default keeps the built-in value of a setting.
   - Settings of the environment variable TARN_CONFIG, written as
     key:value pairs separated by commas, and the command line options
     override this file. Example:
        set TARN_CONFIG=maxload:400,loadsub:no
   - User commands begin with "on " at the first column, see below.
   - Syntax colouring of further languages is defined by <Language blocks,
     see the end of this file.
*/

// linux: on for running under Wine: other fonts and config locations.
linux default

// Save changed settings when Tarnwell ends, and on CTRL+S.
saveConfigOnExit yes
saveConfigOnCtrlS yes

// maxload: megabytes after which loading asks whether to go on (at least 20).
// default: computed from the free memory at start.
maxload default
// maxcache: megabytes for archives and downloads held in memory (at least 200).
maxcache default

// framemode: master (views inside one frame), isolated (free windows)
// or overscan (windows without frames).
framemode default
// startlean: the first view starts narrow and centred.
startlean no

esccloseapp yes           // ESC in an idle view closes it
appexitask no             // ask before the last view closes

// autoresetfind: milliseconds after which an unused find mask is cleared (0: never).
autoresetfind  0
// reload-scan-max-time: seconds a scan for changed files may take.
reload-scan-max-time 15

// Which files a folder load takes. The masks list name endings or parts of
// names, separated by blanks; a leading ! excludes.
usefilemask no            // use the file mask below
filemask .txt .cpp .hpp !.bak !.tmp
usedirmask no             // use the folder mask below
dirmask !\tmp !\save
loadsub yes               // load sub folders too
loadhidden no             // load hidden files and folders
loadzips no               // load the entries of zip, jar and tar files
loadbin no                // extract the text of binary files
loadutf no                // recognise UTF-16 text files
appenddragdrop no         // dropped files are added instead of replacing

// Reloading of changed files when Tarnwell is activated again.
autoreload no
limitautoreload no        // only files below the paths of autoreloadmask
autoreloadmask mydir1 mydir2 mydir3
reloaddelayonsize off     // ask before reloading a large load
reloaddelaysizemb 10      // megabytes that count as large
snapautoreload no         // reload changed snapfiles too

// Search switches that every new view starts with.
autofilter yes            // list only matching lines while typing
casesearch no             // upper and lower case differ
searchseq yes             // several words must appear in their order
markcase no
accentsearch yes          // accents matter: e finds no accented forms of e
punctsearch yes           // punctuation matters: a slash finds no backslash
oneclicksearch no         // a click on a word searches for it
oneclicksearchdelay 300   // milliseconds before a one click search
highresultline no
markexcluded no           // show files outside the path mask in grey

// Text editing.
oneclickedit no
doubleclicksave no
blanktabs no
autoindent no
cursorblinkspeed 1000     // 1000 to 5000 milliseconds

userkeys yes              // the user commands below are active at start
autoloadconfig yes        // read this file again when it changed

// searchdelay: milliseconds to wait after typing before searching.
searchdelay 800
// mousebookdelay: delay of searches while the mouse is over the bookmarks;
// -1 blocks searching there.
mousebookdelay 3000

// space: border to keep free around the frame, as vertical:horizontal
// or top:right:bottom:left. area: the frame's place as x:y:w:h.
space default

// noumlauts: letters above 127 do not count as word letters on selection.
noumlauts   no
// tabsize: a fixed tab size; default chooses it from the loaded texts.
tabsize  default

textoverbook no           // text is painted over the bookmark column
bookmarktabsize on        // a bookmark keeps the tab size of its view
startbmset 1              // bookmark set used at start (1 to 9)
autosuggest on            // suggest words while typing a search
savesuggest on
globaldict off            // collect the words of all texts for suggestions
oneclickresize yes        // a click on a view border resizes

// wordshowtime: milliseconds a word under the mouse stays highlighted (0: off).
wordshowtime   1500
// wordshowdelay: milliseconds before the word under the mouse is highlighted.
wordshowdelay  0

loadrelnames on           // show names relative to the loaded folder

// Clipboard automation: with enableClipAutomation each new clipboard text
// is loaded into the first views, searched by these masks.
separatorline ----------------------------------------
view1clipfind $clipline
view1clippath
view2clipfind class *$clipline NOT ;
view2clippath
view3clipfind ::$clipline
view3clippath
clipautodelay default     // initial,after a conflict,maximum in milliseconds
clipallowdups no
clipminlines 1
scanclipurl no            // look for file names and web addresses

// Fonts: default, or the face name followed by width, height, weight and
// line spacing, separated by commas, for example
//    mainfont Courier New,8,18,600,-2
mainfont default
usemainfont2 no           // use the second main font
mainfont2 default
bookfont default
usebookfont2 no           // use the second bookmark font
bookfont2 default
menufont default
// autoselectfont2: use the second main font on screens at least this wide.
autoselectfont2 off

// The external editor; $absfile stands for the file's full name. It is started
// as a program: no command chaining or redirection.
runeditor notepad "$absfile"

// Colours of the syntax colouring, as RRGGBB.
color shl-keys1 0000D0
color shl-keys2 0000D0
color shl-keys3 0000D0
color shl-keys4 0000D0
color shl-keys5 0000D0
color shl-keys6 F06000
color shl-remarks 008060
color shl-strings 707070

/*
   User commands
   =============
   A user command binds a key to commands. It begins with "on " at the first
   column, then the event word key, optional modifiers each followed by +,
   the key, and the commands, one per line. Continuation lines begin with a
   blank, a TAB or //. The first line that does not ends the command.

   Modifiers: alt, ctrl and shift, in this alphabetical order, for example
   ctrl+shift+f9 (shift+ctrl+f9 is refused).

   Keys: f6 to f12, 0 to 9 with ctrl, 1 to 6 with alt, a to z with ctrl
   (not r and s), mbuttondown and mbuttonup (the middle mouse button),
   xbutton1down to xbutton9up (extra mouse buttons) and num0down to
   num9up (the numeric keypad; while such a key is bound the keypad digits
   reach the views untranslated). A bound key no longer does its own work.

   Commands:
     find text         type the text into the find mask and search
     path text         type the text into the path mask
     view n            activate view number n; the following commands
                       act on it
     load path         load a folder, archive or file
     reload            reload changed files
     clip              copy the line under the mouse
     run program args  start a program. It is started directly, not
                       through a command processor: no chaining or
                       redirection. Each word is one argument, double
                       quotes keep blanks within a word, and a variable's
                       value stays within its word even when it holds
                       blanks.
   Variables:
     $clipline         the first line of the clipboard
     $absfile          the full name of the file under the mouse
     $line             the number of the line under the mouse in its file
     $word             the word under the mouse
   A command that cannot run (a variable without a value, a program that
   cannot be started) stops its user command and says why in the status
   line. The setting userkeys and the user keys button switch all user
   commands off and on; a right click on that button lists them.

   Examples (remove the blanks in front of "on" to activate them; the
   command lines keep theirs):

     on key ctrl+f9
        find class $word
     on key alt+shift+f10
        path .cpp
        find TODO
     on key num5down
        view 2
     on key ctrl+e
        run notepad $absfile
*/

/*
   Syntax languages
   ================
   Further languages for the syntax colouring are defined by blocks that
   begin with <Language at the first column and end with </Language>.
   Attributes: name, ext (the file endings, separated by blanks),
   commentLine, commentStart, commentEnd, extends="xml" for markup and
   opt="nocase" for keywords without case. Up to six keyword groups keys1
   to keys6 are coloured with the colours shl-keys1 to shl-keys6.

   Example of a C-like language:

   <Language name="cpp" ext="cxx hxx" commentLine="//" commentStart="/*" commentEnd="* /">
     <Keywords name="keys1">
       if else for while do switch case default break continue return
     </Keywords>
     <Keywords name="keys2">
       int char long short float double void bool unsigned signed
     </Keywords>
   </Language>

   (the comment end above is written with a blank, as it would close this
   remark block otherwise)

   Example of a markup language:

   <Language name="svg" ext="svg" extends="xml" opt="nocase">
     <Keywords name="keys1">
       svg g path rect circle line text
     </Keywords>
   </Language>
*/

// end of configuration.
)CONFIG";
