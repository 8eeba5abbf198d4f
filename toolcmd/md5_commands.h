#pragma once
// MD5 lists ("<32 hex digits> *name" lines), their verification, file comparison by digest,
// the archive checks of the backup, and an order-independent digest of a text's lines.
#include <cstdint>
#include <cstdio>

class Coi;
struct FileList;
struct PXKMD5;

// Result bits of md5Verify: 1 a digest mismatch, 2 a file that cannot be read; 9 replaces
// them for a line that cannot be used.
enum { kVerifyMismatch = 1, kVerifyUnreadable = 2, kVerifyBadLine = 9 };

// Code 1: the item's MD5 list line to the tool output; 0, or 9 when it cannot be digested.
int md5GenTo(Coi *item);
// Checks the files of a list text (its line ends are cut in place), relative to the base
// folder when one is given.
int md5Verify(char *listText, const char *baseFolder);
bool compareFilesByMd5(const char *refName, const char *name, uint8_t *refDigest, uint8_t *digest);
// Walks the local headers of a zip file into the digest and checks them against the list
// (or, list-only, adds them to it): 0 at the central directory, 8 another record, 9 failure.
int checkArchiveStaleness(const char *archiveName, PXKMD5 &digest, FileList &list, bool listOnly);
// The entries of a zip file's central directory into the list; 0, or 9 when it cannot be read.
int readZipDirectory(const char *archiveName, FileList &list);
int getFilePos(FILE *file, int64_t *position, const char *name);
int setFilePos(FILE *file, int64_t position, const char *name);
// The XOR of the MD5 digests of the file's lines; 0, or 9 when it cannot be read.
int xorDigestOfLines(const char *name, uint8_t digest[16]);
// The 32 lower-case hexadecimal digits of a digest, in a shared buffer.
const char *digestHex(const uint8_t digest[16]);
