#pragma once
// Text codecs of the file-tool commands: backslash escapes of formats and destinations,
// percent coding of URL text, and base64.
#include <cstdio>

// Flag of decodeFormatEscapes: "\," gives a comma.
enum { kEscapeComma = 1 };

// Escapes are read only with slash patterns on; 0, or 9 after a reported error.
int decodeFormatEscapes(char *destination, int size, const char *source, int sourceLength, int flags);
// 0, or 9 when the destination is too small (a shortened, terminated result stays).
int encodeUrl(const char *text, char *destination, int size);
// Decodes "%xx" in place; a pair that is no byte of text stays as it is, with a warning.
int decodeUrl(char *text);

void base64EncodeBlock(const unsigned char *in, char *out, int valid);
// 0, or 9 when the destination is too small; CR LF after each line and after the last group.
int base64Encode(const unsigned char *source, int length, char *destination, int size, int lineLength);
int base64CharValue(unsigned char c);
void base64DecodeBlock(const int *values, unsigned char *out);
// The number of bytes written, or -1 when the destination is too small.
int base64Decode(const char *source, int length, unsigned char *destination, int size);
// A file's encoding or decoding to standard output, the same as of the whole file at once;
// 0, or 9 after the error.
int base64EncodeFile(FILE *file, int lineLength);
// The decoder passes over every byte outside its alphabet; those that are not line ends,
// blanks or '=' are named in one line after the output, and make the result 1.
int base64DecodeFile(FILE *file, const char *name);
