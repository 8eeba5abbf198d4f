#pragma once
// Built-in syntax colouring: the colouring of one composed line, a state machine that hands an
// open block comment on to the next line of the same file.
#include <cstdint>

#include "store/syntax_type.h"

struct Language;
struct TextSet;

// The attribute codes the built-in colouring writes.
enum SyntaxCode : char {
  kSyntaxPlain = ' ',
  kSyntaxComment = 'r',
  kSyntaxString = 'G',
  kSyntaxKeywordA = 'c',
  kSyntaxKeywordB = 'b',
  kSyntaxTag = 'b',
  kSyntaxTagAttribute = 'c',
  kSyntaxHelpChapter = '5',
  kSyntaxHelpHeading = '1'
};

// Codes of one line; columns at and past it are not coloured.
const int kSyntaxLineSize = 4096;

// What a coloured line hands on: nothing (an uncoloured or help line), or the state it ends in.
const int kSyntaxNoState = -1;
const int kSyntaxEndsInCode = 0;
const int kSyntaxEndsInComment = 1;

// Copies the word at the text (its first character whatever it is, then word characters) and
// answers its length when it is at least minLength, below 40 and ends at a word boundary; else 0.
int extractWord(const char *text, int minLength, char *out, int outSize);

// Colours one composed (TAB-expanded, terminated) line whose attribute byte is lineAttr, with
// a configured language or null: the codes of the whole line go to lineCodes (kSyntaxLineSize
// cells), and those of the columns from horizontalOffset on into the cells of attributes
// (width cells) that still hold ' '. Answers what the line hands on to the next one.
int highlightSyntaxLine(const char *text, uint8_t lineAttr, const Language *language, int horizontalOffset,
                        char *attributes, int width, char *lineCodes);

// Hands the end state of a line of the text store to the line after it: bit 7 of that line's
// attribute byte is set when the line ended inside a block comment and the next line belongs to
// the same file, else cleared.
void carrySyntaxState(TextSet *set, int line, int endState);
