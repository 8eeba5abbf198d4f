/*
 * Turns a block of bytes into C or Java source text that carries the data and a routine to restore
 * it, written to the tool output. Both writers cut the data into rows and leave the spelling of a
 * row to writeByteRow. The C form can store the bytes packed by packRunLength, and its generated
 * unpacker has to follow that same format. The Java form puts two bytes into each character of its
 * strings, and its generated method splits them again. In both, the size and the data are written
 * ahead of the routine, and the block name ties them together.
 */
#include "toolcmd/source_generators.h"

#include <cstdio>
#include <cstdlib>

#include "core/printers.h"
#include "toolcmd/run_length.h"
#include "toolcmd/tool_output.h"

static const int kCRowBytes = 32;

void writeByteRow(const uint8_t *bytes, int count, int kind) {
  FILE *out = toolOutput();
  if (kind == kRowUtf16Escapes) {
    fputs("\t\"", out);
    for (int i = 0; i < count; i += 2) fprintf(out, "\\u%02x%02x", bytes[i], i + 1 < count ? bytes[i + 1] : 0xFF);
    fputs("\",", out);
  } else {
    for (int i = 0; i < count; i++) {
      if (kind == kRowDecimal)
        fprintf(out, "%u,", bytes[i]);
      else if (bytes[i])
        fprintf(out, "0x%x,", bytes[i]);
      else
        fputs("0,", out);
    }
  }
  fputc('\n', out);
}

// The generated loop mirrors the packed format: the command byte 133 is 2 * 64 + 5, a two-byte
// unit written five times. Room for the output is tested before each command is carried out. A
// change to the packing in run_length.cpp must be repeated in this text.
static void writeCUnpacker(FILE *out, const char *name) {
  fprintf(out,
          "\n/* the caller's buffer must hold at least %s_BLOCK_SIZE bytes.\n"
          "   result: 0 if OK, 9 on buffer overflow. */\n"
          "int %s_getBlock(uchar *pOut, uint nOutSize)\n"
          "{\n"
          "   uchar *pIn = %s_abRawBlock, *pInEnd = pIn + sizeof(%s_abRawBlock);\n"
          "   uchar *pOutEnd = pOut + nOutSize;\n"
          "   while (pIn < pInEnd) {\n"
          "      uint n = *pIn++;\n"
          "      if (n < 64) {\n"
          "         if (pOut + n > pOutEnd) return 9;\n"
          "         while (n-- > 0 && pIn < pInEnd) *pOut++ = *pIn++;\n"
          "      } else {\n"
          "         uint nUnit = n / 64, nRep = n %% 64, i;\n"
          "         if (pOut + nUnit * nRep > pOutEnd) return 9;\n"
          "         for (; nRep > 0; nRep--)\n"
          "            for (i = 0; i < nUnit; i++) *pOut++ = pIn[i];\n"
          "         pIn += nUnit;\n"
          "      }\n"
          "   }\n"
          "   return 0;\n"
          "}\n",
          name, name, name, name);
}

int writeCSource(const uint8_t *bytes, int64_t length, bool pack, const char *blockName, bool hex) {
  FILE *out = toolOutput();
  const uint8_t *stored = bytes;
  int64_t storedLength = length;
  uint8_t *packed = nullptr;
  if (pack) {
    packed = packRunLength(bytes, length, &storedLength);
    // Packing comes before the first write, so a lack of memory leaves no partial source.
    if (!packed) return printError("out of memory\n") + 9;
    stored = packed;
  }
  // The macro holds the unpacked length that a caller's buffer needs, while the array has the
  // stored length. 100 equal bytes pack into runs of 60 and 39 and one literal, so the size is 100
  // and the array 6.
  fprintf(out, "#define %s_BLOCK_SIZE %lld\n\n", blockName, static_cast<long long>(length));
  fprintf(out, "static unsigned char %s_abRawBlock[%lld] = {\n", blockName, static_cast<long long>(storedLength));
  for (int64_t at = 0; at < storedLength; at += kCRowBytes) {
    int64_t rest = storedLength - at;
    writeByteRow(stored + at, rest < kCRowBytes ? static_cast<int>(rest) : kCRowBytes, hex ? kRowHex : kRowDecimal);
  }
  fputs("};\n", out);
  if (pack) writeCUnpacker(out, blockName);
  // Null without packing, which free accepts; the caller's bytes are never freed here.
  free(packed);
  return 0;
}

int writeJavaSource(const uint8_t *bytes, int64_t length, const char *name, bool withMain, int bytesPerRow) {
  FILE *out = toolOutput();
  // One character needs two bytes, and a step of zero or less would keep the row loop from
  // advancing.
  if (bytesPerRow < 2) bytesPerRow = 2;
  // With main, the class opened here is closed by the last brace below; without it, the members
  // come bare, to be placed in a class.
  if (withMain) {
    fprintf(out,
            "import java.io.*;\n\n"
            "public class %s {\n"
            "public static void main(String args[]) throws Exception {\n"
            "   FileOutputStream out = new FileOutputStream(args[0]);\n"
            "   out.write(%s_getBlock());\n"
            "   out.close();\n"
            "}\n",
            name, name);
  }
  fprintf(out, "public static int %s_BlockSize = %lld;\n", name, static_cast<long long>(length));
  fprintf(out, "public static String %s_RawBlock[] = {\n", name);
  for (int64_t at = 0; at < length; at += bytesPerRow) {
    int64_t rest = length - at;
    writeByteRow(bytes + at, rest < bytesPerRow ? static_cast<int>(rest) : bytesPerRow, kRowUtf16Escapes);
  }
  // The high half of each character comes out first, matching writeByteRow. The tests against the
  // block size drop a fill byte after the last data byte.
  fprintf(out,
          "};\n"
          "public static byte[] %s_getBlock() {\n"
          "   byte[] abOut = new byte[%s_BlockSize];\n"
          "   int nOut = 0;\n"
          "   for (int i = 0; i < %s_RawBlock.length; i++) {\n"
          "      String s = %s_RawBlock[i];\n"
          "      for (int k = 0; k < s.length(); k++) {\n"
          "         char c = s.charAt(k);\n"
          "         if (nOut < %s_BlockSize) abOut[nOut++] = (byte)(c >> 8);\n"
          "         if (nOut < %s_BlockSize) abOut[nOut++] = (byte)(c & 0xFF);\n"
          "      }\n"
          "   }\n"
          "   return abOut;\n"
          "}\n",
          name, name, name, name, name, name);
  if (withMain) fputs("}\n", out);
  return 0;
}
