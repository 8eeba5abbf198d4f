/*
 * Sorts a filter argument into its kind and says how many arguments after it belong to it, trying
 * prefix lists in a fixed order and then option names through matchOption. A caller adds the
 * parameter count to its index, on top of its own loop step, to land on the next entry.
 */
#include "toolcmd/filter_entries.h"

#include <cstring>

#include "core/strings.h"

namespace {

const char *const kSelectionPrefixes[] = {"-+",   "-ls+", "-le+", "++",   "+ls+", "-!",
                                          "-ls!", "-le!", "-:",   "-ls:", "-le:", "-no-empty-lines",
                                          "-no-blank-lines", "-unique", "-keep-",
                                          "-global-unique"};
const char *const kSelectionWithParameter[] = {"-pat", "-notpat", "-addmark", "-keep"};
const char *const kBlocks[] = {"-inc", "-ex", "-cut"};
const char *const kHighlights[] = {"-high", "-lshigh", "-lehigh"};
const char *const kPlainProcessing[] = {"-encode-", "-decode-", "-ansitodos", "-todos", "-dostoansi", "-toupper",
                                        "-tolower"};
const char *const kProcessingWithParameter[] = {"-rep",   "-lsrep", "-lerep",  "-sep",     "-blocksep",
                                                "-form",  "-tabform", "-noop", "-where",   "-lswhere",
                                                "-lewhere", "-within", "-lswithin", "-lewithin"};

template <int N>
bool startsWithAny(const char *entry, const char *const (&prefixes)[N]) {
  for (const char *prefix : prefixes)
    if (startsWith(entry, prefix)) return true;
  return false;
}

}  // namespace

FilterEntry classifyFilterEntry(const char *entry) {
  // The order matters: -keep-empty also starts with -keep, so it must be caught here, where it
  // takes no parameter, before the next list would make it swallow the following argument.
  if (startsWithAny(entry, kSelectionPrefixes)) return {kFilterSelection, 0};
  if (startsWithAny(entry, kSelectionWithParameter)) return {kFilterSelection, 1};
  // The prefix -inc also covers -inc-, and -cut covers -cut-.
  if (startsWithAny(entry, kBlocks)) return {kFilterBlock, 3};
  if (startsWithAny(entry, kHighlights)) return {kFilterHighlight, 2};
  if (startsWithAny(entry, kPlainProcessing)) return {kFilterProcessing, 0};
  for (const char *option : kProcessingWithParameter)
    if (matchOption(entry, option)) return {kFilterProcessing, 1};
  return {kFilterOther, 0};
}
