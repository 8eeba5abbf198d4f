/*
 * Two string tables run in parallel as a queue of text lines: the same index in both belongs to
 * one line. Reading moves a cursor forward and removes nothing, so lines stay until clear or
 * reset.
 */
#include "core/pipes.h"

#include <cstdio>

const char *StringPipe::next(const char **attributeLine) {
  if (atEnd()) {
    if (attributeLine) *attributeLine = nullptr;
    return nullptr;
  }
  if (attributeLine) *attributeLine = attributes.items[cursor];
  return texts.items[cursor++];
}

int StringPipe::addLine(const char *text, const char *attributeLine) {
  if (attributes.insert(attributeLine, -1)) return 9;
  if (!texts.insert(text, -1)) return 0;
  // Keep the two tables in step.
  attributes.remove(attributes.size() - 1);
  return 9;
}

int StringPipe::setLine(int index, const char *text, const char *attributeLine) {
  return (texts.set(index, text) || attributes.set(index, attributeLine)) ? 9 : 0;
}

// The attribute is null for an index outside 0 to size - 1, checked here because the items are
// read directly.
const char *StringPipe::getLine(int index, int tline, const char **attributeLine) {
  const char *text = texts.get(index, tline);
  bool inside = index >= 0 && index < texts.size();
  if (attributeLine) *attributeLine = inside ? attributes.items[index] : nullptr;
  return text;
}

void StringPipe::clear() {
  texts.clear();
  attributes.clear();
}

// Rewinds as well, since clear alone leaves the cursor at its old index.
void StringPipe::reset() {
  clear();
  cursor = 0;
}

void printPipe(const StringPipe *pipe, const char *title) {
  printf("[pipe %s contents (%d lines):]\n", title, pipe->size());
  for (int i = 0; i < pipe->size(); i++)
    printf("[   \"%s\"]\n", pipe->texts.items[i] ? pipe->texts.items[i] : "");
}
