/*
 * Stores typed entries in rows, each row a StringTable whose entries carry a type character in
 * front of their text. Row 0 comes into being on first use: every public method except clear and
 * dump passes through ensureRowZero, directly or by way of checkedRow. Methods without a row
 * argument work on currentRow, which addRow and setRow move. The changing methods that return a
 * value give 0 on success.
 */
#include "core/named_array.h"

#include "core/options.h"
#include "core/printers.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <new>

// The text of a number entry: the value as unsigned lower-case hexadecimal.
static const char *numberText(int32_t value, char (&buffer)[12]) {
  // -1 becomes "ffffffff"; eight digits and the terminator fit the buffer.
  snprintf(buffer, sizeof buffer, "%" PRIx32, (uint32_t)value);
  return buffer;
}

int NamedArray::ensureRowZero() {
  if (rowCount) return 0;
  int at = openSlotIn(rows, rowCapacity, rowCount, -1, 1);
  if (at < 0) return 9;
  rows[at] = new (std::nothrow) StringTable();
  if (!rows[at]) {
    // Takes back the slot just opened, so that a later call tries again instead of finding a row
    // without a table.
    rowCount--;
    return printError("out of memory: %s row\n", name) + 9;
  }
  return 0;
}

// The row table, or null after reporting a row outside 0..rows-1.
StringTable *NamedArray::checkedRow(int row) {
  if (ensureRowZero()) return nullptr;
  if (row < 0 || row >= rowCount) {
    printError("%s: illegal row %d\n", name, row);
    return nullptr;
  }
  return rows[row];
}

// The tables come from new and the pointer array is released with free, so the two must not be
// mixed. With the counts reset, the next access creates a fresh row 0.
void NamedArray::clear() {
  for (int i = 0; i < rowCount; i++) delete rows[i];
  free(rows);
  rows = nullptr;
  rowCapacity = rowCount = currentRow = 0;
}

int NamedArray::addRow(int tline) {
  // Read before ensureRowZero, which changes it. On an untouched array the first addRow yields row
  // 0 and the second row 1; if any other access came first, the first addRow already yields row 1.
  int hadCapacity = rowCapacity;
  if (ensureRowZero()) return 9;
  // A fresh array only gets its row 0, which stays current.
  if (!hadCapacity) return 0;
  // Made before the slot is opened, so a failed allocation leaves rowCount unchanged.
  StringTable *table = new (std::nothrow) StringTable();
  if (!table) return printError("out of memory: %s row\n", name) + 9;
  int at = openSlotIn(rows, rowCapacity, rowCount, -1, 1);
  if (at < 0) {
    delete table;
    return 9;
  }
  rows[at] = table;
  currentRow = at;
  if (gOptions.debug) printf("array %s extended to %d rows [tln %d]\n", name, rowCount, tline);
  return 0;
}

int NamedArray::setRow(int row, int tline) {
  if (ensureRowZero()) return 9;
  if (row < 0 || row >= rowCount)
    return printError("%s: illegal row index: %d on setRow, tline %d\n", name, row, tline) + 9;
  currentRow = row;
  if (gOptions.debug) printf("array %s setrow %d\n", name, row);
  return 0;
}

bool NamedArray::hasRow(int row) {
  if (ensureRowZero()) return false;
  if (row < 0) {
    printError("%s: illegal row index: %d on hasRow\n", name, row);
    return false;
  }
  // A row past the end is an ordinary no here, while checkedRow reports it as an error.
  return row < rowCount;
}

int NamedArray::currentRowSize() { return ensureRowZero() ? 0 : rows[currentRow]->size(); }

int NamedArray::rowSize(int row) {
  StringTable *table = checkedRow(row);
  return table ? table->size() : 0;
}

int NamedArray::addText(const char *text) {
  if (ensureRowZero()) return 9;
  return addTextToRow(currentRow, text);
}

int NamedArray::addTextToRow(int row, const char *text) {
  StringTable *table = checkedRow(row);
  if (!table || table->addTyped(text, 's')) return 9;
  if (gOptions.debug)
    printf("] array %s: add to row %d entry %s. [%d rows total]\n", name, row, text, rowCount);
  return 0;
}

int NamedArray::addNullToRow(int row) {
  StringTable *table = checkedRow(row);
  // A null entry has no type character, so hasTextAt and hasNumAt are both false for it.
  if (!table || table->insert(nullptr, -1)) return 9;
  if (gOptions.debug) printf("] array %s: add NULL to row %d. [%d rows total]\n", name, row, rowCount);
  return 0;
}

int NamedArray::setText(int row, int column, const char *text) {
  StringTable *table = checkedRow(row);
  if (!table || table->setTyped(column, text, 's')) return 9;
  if (gOptions.debug)
    printf("] array %s: set row %d:%d entry %s. [%d rows total]\n", name, row, column, text, rowCount);
  return 0;
}

int NamedArray::addNum(int32_t value, int tline) {
  if (ensureRowZero()) return 9;
  return addNumToRow(currentRow, value, tline);
}

int NamedArray::addNumToRow(int row, int32_t value, int tline) {
  StringTable *table = checkedRow(row);
  char hex[12];
  if (!table || table->addTyped(numberText(value, hex), 'i')) return 9;
  if (gOptions.debug) printf("] array %s: add to row %d entry %d [tline %d]\n", name, row, (int)value, tline);
  return 0;
}

int NamedArray::setNum(int row, int column, int32_t value) {
  StringTable *table = checkedRow(row);
  char hex[12];
  return (!table || table->setTyped(column, numberText(value, hex), 'i')) ? 9 : 0;
}

// The text of an 's' entry; null with a report for a bad column or another type.
const char *NamedArray::entryText(int row, int column, int tline) {
  // The row is not checked here; callers have to validate it first, as text and textAt do.
  const char *entry = rows[row]->get(column, tline);
  if (!entry) return nullptr;
  if (entry[0] != 's') {
    printError("%s: no string entry type at %u %u\n", name, (unsigned)row, (unsigned)column);
    return nullptr;
  }
  // Points behind the type character into the entry itself, not to a copy.
  return entry + 1;
}

int32_t NamedArray::entryNum(int row, int column, int tline) {
  const char *entry = rows[row]->get(column, tline);
  // A missing entry reads as 0, just like a stored 0; hasNumAt tells them apart.
  if (!entry) return 0;
  if (entry[0] != 'i')
    return printError("no long entry type at row %u col %u\n", (unsigned)row, (unsigned)column);
  // Reverses numberText: "ffffffff" is cut to 32 bits and becomes -1 again.
  return (int32_t)strtoul(entry + 1, nullptr, 16);
}

const char *NamedArray::text(int column) {
  return ensureRowZero() ? nullptr : entryText(currentRow, column, 0);
}

const char *NamedArray::textAt(int row, int column) {
  return checkedRow(row) ? entryText(row, column, 0) : nullptr;
}

int32_t NamedArray::num(int column) { return ensureRowZero() ? 0 : entryNum(currentRow, column, 0); }

int32_t NamedArray::numAt(int row, int column, int tline) {
  return checkedRow(row) ? entryNum(row, column, tline) : 0;
}

bool NamedArray::hasIndex(int column) { return !ensureRowZero() && rows[currentRow]->isValidIndex(column); }

bool NamedArray::hasText(int column) {
  if (!hasIndex(column)) return false;
  StringTable *table = rows[currentRow];
  // Read directly from items, which is allowed because hasIndex has accepted the column.
  const char *entry = table->items[column];
  if (!entry) {
    if (gOptions.debug) {
      printNote("error: no entry at index %d, table %p, within array %p\n", column, (void *)table,
                (void *)this);
      table->dump(0);
    }
    return false;
  }
  if (entry[0] != 's') {
    // An entry of another type is reported here, whereas hasTextAt answers false without a
    // message.
    printError("no string type at %s:%d:%d\n", name, currentRow, column);
    return false;
  }
  return true;
}

bool NamedArray::hasEntry(int row, int column, char type) {
  StringTable *table = checkedRow(row);
  // Columns are tested against the size first, so a bad column is a silent no.
  if (!table || column < 0 || column >= table->size()) return false;
  const char *entry = table->items[column];
  return entry && entry[0] == type;
}

bool NamedArray::hasTextAt(int row, int column) { return hasEntry(row, column, 's'); }

bool NamedArray::hasNumAt(int row, int column) { return hasEntry(row, column, 'i'); }

void NamedArray::dump() {
  printf("] array %s dump:\n", name);
  // Creates no row 0, so an unused array prints its heading only.
  for (int i = 0; i < rowCount; i++) {
    printf("]   row %p:\n", (void *)rows[i]);
    rows[i]->dump(5);
  }
}
