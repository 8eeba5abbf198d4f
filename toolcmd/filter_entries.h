#pragma once
// The kinds of the text filter's argument entries and the parameters each takes. Selection,
// processing and the argument check walk the same list; each passes over the parameters of
// the entries it does not handle, so that no parameter is ever read as an entry itself.

enum FilterEntryKind {
  kFilterOther,       // flags, context options, general options
  kFilterSelection,   // a selection entry (its pattern in the same argument, or parameters)
  kFilterBlock,       // -inc, -inc-, -cut, -cut-, -ex: start, "to", end
  kFilterHighlight,   // -high, -lshigh, -lehigh: colour and pattern
  kFilterProcessing   // a processing entry
};

struct FilterEntry {
  int kind;
  int parameters;
};

FilterEntry classifyFilterEntry(const char *entry);
