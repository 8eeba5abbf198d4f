/*
 * Turns fixed word lists into the lookup sets that the built-in syntax colouring asks for
 * keywords. initKeywordSets builds one KeyMap for each list and stores it in gKeywordSets under
 * the list's own index; newKeywordSet does the work for a single list. Lookups go through
 * keywordSetHas, which treats an absent set as one without words, so colouring also works before
 * the sets are built, after they are freed, or when building one has failed. The sets own no copy
 * of this table's order: callers address them by number, two neighbouring numbers for each syntax
 * type.
 */
#include "view/syntax_keywords.h"

#include <new>

#include "log/message_log.h"

namespace {

// The lists as they have always been, repeated and misspelt entries included: a repeated
// entry adds nothing.

// C++ additions, 12 entries.
const char *const kCppWords[] = {
    "class", "delete", "friend", "inline", "new", "operator", "private", "protected", "public", "this", "try",
    "virtual", nullptr};

// C, 44 entries.
const char *const kCWords[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum", "extern",
    "float", "for", "goto", "if", "int", "long", "register", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "typedef", "union", "unsigned", "void", "volatile", "while", "#define", "#error",
    "#include", "#elif", "#if", "#line", "#else", "#ifdef", "#pragma", "#endif", "#ifndef", "#undef",
    nullptr};

// Java, 49 entries.
const char *const kJavaWords[] = {
    "abstract", "break", "byte", "boolean", "catch", "case", "class", "char", "continue", "default", "double",
    "do", "else", "extends", "false", "final", "float", "for", "finally", "if", "import", "implements", "int",
    "interface", "instanceof", "long", "length", "native", "new", "null", "private", "protected", "public",
    "final", "return", "switch", "synchronized", "short", "static", "super", "try", "true", "this", "throw",
    "throws", "threadsafe", "transient", "void", "while", nullptr};

// Java classes, 173 entries.
const char *const kJavaClassWords[] = {
    "Applet", "AbstractCollection", "AbstractList", "AbstractMap", "AbstractSequentialList", "AbstractSet",
    "ArrayList", "Arrays", "AssertionStatusDirectives", "Bits", "BitSet", "Boolean", "BufferedInputStream",
    "BufferedOutputStream", "BufferedReader", "BufferedWriter", "Byte", "ByteArrayInputStream",
    "ByteArrayOutputStream", "Calendar", "Character", "CharacterData", "CharacterDataLatin1",
    "CharArrayReader", "CharArrayWriter", "CharSequence", "Class", "ClassLoader", "Cloneable", "Collection",
    "Collections", "Comparable", "Comparator", "Compiler", "Currency", "CurrencyData", "DataInput",
    "DataInputStream", "DataOutput", "DataOutputStream", "Date", "Dictionary", "Double", "Enumeration",
    "EventListener", "EventListenerProxy", "EventObject", "ExpiringCache", "Externalizable", "FDBigInt",
    "File", "FileDescriptor", "FileFilter", "FileInputStream", "FilenameFilter", "FileOutputStream",
    "FilePermission", "FilePermissionCollection", "FileReader", "FileSystem", "FileWriter",
    "FilterInputStream", "FilterOutputStream", "FilterReader", "FilterWriter", "Float", "FloatingDecimal",
    "GregorianCalendar", "HashMap", "HashSet", "Hashtable", "IdentityHashMap", "InheritableThreadLocal",
    "InputStream", "InputStreamReader", "Integer", "Iterator", "LineNumberInputStream", "LineNumberReader",
    "LinkedHashMap", "LinkedHashSet", "LinkedList", "List", "ListIterator", "ListResourceBundle", "Locale",
    "Long", "Map", "Math", "Number", "Object", "ObjectInput", "ObjectInputStream", "ObjectInputValidation",
    "ObjectOutput", "ObjectOutputStream", "ObjectStreamClass", "ObjectStreamConstants", "ObjectStreamField",
    "Observable", "Observer", "OutputStream", "OutputStreamWriter", "Package", "PipedInputStream",
    "PipedOutputStream", "PipedReader", "PipedWriter", "PrintStream", "PrintWriter", "Process", "Properties",
    "PropertyPermission", "PropertyPermissionCollection", "PropertyResourceBundle", "PushbackInputStream",
    "PushbackReader", "Random", "RandomAccess", "RandomAccessFile", "RandomAccessSubList", "Reader",
    "ResourceBundle", "ResourceBundleEnumeration", "Runnable", "Runtime", "RuntimePermission",
    "SecurityManager", "SequenceInputStream", "Serializable", "SerializablePermission", "Set", "Short",
    "Shutdown", "SimpleTimeZone", "SortedMap", "SortedSet", "Stack", "StackTraceElement", "StreamTokenizer",
    "StrictMath", "String", "StringBuffer", "StringBufferInputStream", "StringCoding", "StringReader",
    "StringTokenizer", "StringWriter", "SubList", "System", "SystemClassLoaderAction", "TaskQueue",
    "Terminator", "Thread", "ThreadDeath", "ThreadGroup", "ThreadLocal", "Throwable", "Timer", "TimerTask",
    "TimerThread", "TimeZone", "TreeMap", "TreeSet", "Vector", "Void", "WeakHashMap", "Win32FileSystem",
    "Win32Process", "WinNTFileSystem", "Writer", "Exception", "Error", nullptr};

// SQL, 65 entries.
const char *const kSqlWords[] = {
    "alter", "begin", "case", "commit", "copy", "create", "database", "declare", "delete", "drop", "else",
    "end", "exec", "execute", "exit", "exp", "fetch", "for", "from", "group", "having", "if", "imp", "insert",
    "intersect", "into", "join", "load", "minus", "of", "off", "on", "open", "order", "outer", "prepare",
    "proc", "procedure", "read", "restrict", "return", "rollback", "save", "select", "shutdown", "startup",
    "table", "then", "truncate", "union", "update", "view", "when", "where", "while", "elsif", "close", "and",
    "function", "comment", "column", "each", "row", "values", "force", nullptr};

// SQL functions, types and further words, 273 entries.
const char *const kSqlMoreWords[] = {
    "abs", "acos", "add_months", "ascii", "asin", "atan", "atan2", "average", "avg", "binary",
    "binary_integer", "bit", "blob", "blob_table", "boolean", "cast", "ceil", "char", "character", "charrarr",
    "chartorowid", "chr", "clob", "clob_table", "compute", "concat", "cos", "cosh", "count", "covar_pop",
    "covar_samp", "cube", "cume_dist", "current_row", "date", "date_table", "datetime", "dblink_array", "dec",
    "decimal", "decode", "dense_rank", "deref", "desc_rec", "desc_tab", "empty", "empty_blob", "empty_clob",
    "error", "estimate", "file_type", "first", "first_value", "float", "floor", "following", "greatest",
    "grouping", "image", "index_table_type", "int", "integer", "lag", "last", "last_day", "last_value",
    "lead", "least", "lenght", "length", "lengthb", "ln", "log", "long", "lower", "lpad", "ltrim", "lub",
    "make_ref", "max", "maxwait", "min", "mod", "money", "months_between", "multiset", "name_array", "native",
    "nchar", "nclob", "nclob_table", "new_time", "next_day", "nls_charset_decl_len", "nls_charset_id",
    "nls_charset_name", "nls_lower", "nls_sort", "nls_upper", "nlssort", "ntext", "ntile", "nulls", "number",
    "number_array", "number_table", "numeric", "nvarchar", "nvarchar2", "nvl", "percent_rank", "pls_int",
    "pls_integer", "power", "preceding", "rank", "raw", "real", "record", "refcursor", "replace", "rnds",
    "rnps", "rollup", "round", "row_number", "rowidtochar", "rpad", "rtrim", "sign", "signtype", "sin",
    "sinh", "smalldatetime", "smallint", "smallmoney", "soundex", "sqrt", "string", "substr", "substrb",
    "sum", "tan", "tanh", "text", "timestamp", "tinyint", "to_char", "to_date", "to_label", "to_lob",
    "to_multi_byte", "to_number", "to_single_byte", "translate", "trim", "trunc", "uid", "unbounded",
    "uncl_array", "uniqueidentifier", "upper", "urowid", "userenv", "using", "var_pop", "var_samp",
    "varbinary", "varchar", "varchar2", "varchar2_table", "varchar2s", "variance", "varray", "vsize", "xor",
    "add", "all", "and", "any", "as", "asc", "between", "collect", "constraint", "contains", "continue",
    "convert", "cross", "current", "cursor", "default", "deny", "desc", "disconnect", "distinct", "double",
    "errlvl", "errorexit", "escape", "except", "exchange", "exists", "extend", "full", "global", "go", "goto",
    "grant", "in", "index", "indextype", "inner", "invalidate", "is", "isolation", "key", "level", "like",
    "limit", "logoff", "logon", "merge", "move", "not", "null", "nullif", "once", "only", "option", "or",
    "over", "percent", "perm", "permanent", "precision", "primary", "privileges", "public", "references",
    "repeatable", "restore", "returning", "revoke", "right", "rowcount", "rule", "schema", "scope", "set",
    "setuser", "some", "split", "store", "structure", "temp", "temporary", "textsize", "to", "top", "tran",
    "transaction", "trigger", "uncommitted", "unique", "updatetext", "updating", "use", "user", "validate",
    "values", "with", "foreign", nullptr};

// HTML tags, 35 entries.
const char *const kHtmlTagWords[] = {
    "table", "div", "ul", "li", "h1", "h2", "h3", "h4", "h5", "h6", "td", "tr", "th", "tr", "span", "form",
    "a", "p", "b", "u", "textarea", "body", "head", "img", "code", "html", "blockquote", "box", "button",
    "cell", "dl", "dt", "dd", "em", "map", nullptr};

// CSS property words, 57 entries.
const char *const kCssWords[] = {
    "z", "background", "border", "bottom", "caption", "clear", "counter", "cursor", "direction", "display",
    "elevation", "empty", "float", "font", "height", "letter", "line", "list", "margin", "marker", "max",
    "min", "orphans", "outline", "overflow", "padding", "page", "pause", "pitch", "play", "position",
    "quotes", "richness", "stress", "table", "text", "top", "unicode", "vertical", "visibility", "voice",
    "white", "widows", "width", "word", "color", "left", "right", "weight", "size", "align", "space",
    "decoration", "index", "filter", "content", "select", nullptr};

// JavaScript, 58 entries.
const char *const kJavaScriptWords[] = {
    "var", "abstract", "boolean", "break", "byte", "case", "catch", "char", "class", "const", "continue",
    "debugger", "default", "delete", "do", "double", "else", "enum", "export", "extends", "final", "finally",
    "float", "for", "goto", "if", "implements", "import", "in", "instanceof", "int", "interface", "long",
    "native", "new", "package", "private", "protected", "public", "return", "short", "static", "super",
    "switch", "synchronized", "this", "throw", "throws", "transient", "try", "typeof", "void", "volatile",
    "while", "with", "true", "false", "prototype", nullptr};

// JavaScript objects and events, 123 entries.
const char *const kJavaScriptObjectWords[] = {
    "function", "Anchor", "Applet", "Area", "Array", "Boolean", "Button", "Checkbox", "Date", "FileUpload",
    "Form", "Frame", "Function", "Hidden", "History", "Image", "Infinity", "JavaArray", "JavaClass",
    "JavaObject", "JavaPackage", "LN10", "LN2", "LOG10E", "LOG2E", "Layer", "Link", "Location", "MAX_VALUE",
    "MIN_VALUE", "Math", "MimeType", "NEGATIVE_INFINITY", "NaN", "Number", "Object", "Option", "PI",
    "POSITIVE_INFINITY", "Packages", "Password", "Plugin", "Radio", "RegExp", "Reset", "SQRT1_2", "SQRT2",
    "Select", "String", "Style", "Submit", "Text", "Textarea", "URL", "URLUnencoded", "UTC", "XMLDocument",
    "XSLDocument", "onAbort", "onActivate", "onAfterprint", "onAfterupdate", "onBeforeactivate",
    "onBeforecut", "onBeforedeactivate", "onBeforeeditfocus", "onBeforepaste", "onBeforeprint",
    "onBeforeunload", "onBeforeupdate", "onBlur", "onCellchange", "onChange", "onClick", "onClose",
    "onContextmenu", "onControlselect", "onCut", "onDataavailable", "onDatasetchanged", "onDatasetcomplete",
    "onDblclick", "onDeactivate", "onDrag", "onDragdrop", "onDragend", "onDragenter", "onDragleave",
    "onDragover", "onDragstart", "onDrop", "onError", "onErrorupdate", "onFocus", "onHelp", "onKeydown",
    "onKeypress", "onKeyu", "onLine", "onLoad", "onMousedown", "onMousemove", "onMouseout", "onMouseover",
    "onMouseup", "onPaste", "onPropertychange", "onReadystatechange", "onReset", "onResize", "onResizeend",
    "onResizestart", "onRowenter", "onRowexit", "onRowsdelete", "onRowsinserted", "onScroll", "onSelect",
    "onSelectionchange", "onSelectstart", "onStop", "onSubmit", "onUnload", nullptr};
}  // namespace

// The position in this table is the set's number, and two other places rely on it: the pairs in
// kTypeKeywords and the range of case-blind lists in initKeywordSets. Moving or inserting a list
// means changing both. The table also needs an entry for each of the kKeywordSets places, since a
// missing one would be a null pointer that newKeywordSet reads through. Each list must end with
// nullptr, its only end mark.
const char *const *const kKeywordLists[kKeywordSets] = {
    kCppWords, kCWords,       kJavaWords,    kJavaClassWords,  kSqlWords,
    kSqlMoreWords, kHtmlTagWords, kCssWords, kJavaScriptWords, kJavaScriptObjectWords};

// Null until initKeywordSets has run, after freeKeywordSets, and for any list whose set could not
// be built. The sets are owned here: they are created by the first function and deleted by the
// second, and code that looks words up only borrows them.
KeyMap *gKeywordSets[kKeywordSets];

// Answers a complete set or null, never a partly filled one, so a word missing from the colours
// cannot come from a set that broke off halfway. The caller owns the result. The words are stored
// with a null value because only their presence matters.
KeyMap *newKeywordSet(const char *const *words, bool caseSensitive) {
  // The nothrow form answers null when memory runs out, which leads to the same error message as a
  // failed put instead of an exception during start-up.
  KeyMap *set = new (std::nothrow) KeyMap;
  if (set) {
    // Comes before the first put, so that all words of the list are entered under the same case
    // rule that later lookups use.
    set->setCaseSensitive(caseSensitive);
    // A nonzero answer from put stops the loop with words still on the entry that failed. An empty
    // list, holding just nullptr, skips the loop and gives a valid empty set.
    for (; *words; words++)
      if (set->put(*words, nullptr)) break;
    // The end mark is reached only when every put has succeeded, so this test separates a finished
    // list from an interrupted one without a flag of its own.
    if (!*words) return set;
    delete set;
  }
  // Reached both when the set itself could not be allocated and when one of its words could not be
  // entered. A failure costs only this list: the others are still built, and a type that lost one
  // of its two sets still colours the words of the other.
  logError(0, "syntax highlight setup error");
  return nullptr;
}

// Indexes 4 to 7 ignore case: the two SQL lists, the HTML tags and the CSS words, so "SELECT" is
// found through "select". C++, C and Java with its classes (0 to 3) and the two JavaScript lists
// (8 and 9) distinguish it, so "string" does not match the Java class "String". Every slot is
// overwritten without deleting what it held, so a second call needs freeKeywordSets before it.
void initKeywordSets() {
  // SQL and CSS words ignore case.
  for (int i = 0; i < kKeywordSets; i++) gKeywordSets[i] = newKeywordSet(kKeywordLists[i], i < 4 || i > 7);
}

// Can be called repeatedly and also when some sets were never built, because deleting a null
// pointer does nothing. No pointer taken from gKeywordSets may be used afterwards.
void freeKeywordSets() {
  // The loop variable is a reference to the slot itself; with a plain copy the array would keep
  // pointers to deleted sets.
  for (KeyMap *&set : gKeywordSets) {
    delete set;
    // Makes later lookups answer 0 instead of reaching a deleted set, and leaves the slots ready
    // for another initKeywordSets.
    set = nullptr;
  }
}

// The length is only handed back as the answer, not used to limit the comparison: the word has to
// be terminated at its end, as extractWord leaves it. With "else" and 4 the answer is 4 if the set
// has the word; for an unknown word or a null set it is 0.
int keywordSetHas(const char *word, int length, KeyMap *set) { return set && set->has(word) ? length : 0; }
