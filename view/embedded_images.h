#pragma once
// The system's own pictures as they are built into the program: the files of
// resources/images, turned into constant byte arrays at build time.
#include <cstdint>

struct EmbeddedData {
  const unsigned char *data;
  uint32_t size;
};

// PNG: the sprite sheet (800 x 800) and the logo (1400 x 400).
extern const EmbeddedData gSpriteSheetPng;
extern const EmbeddedData gLogoPng;

// JPEG: the help pictures, in the order of the built-in picture table.
extern const EmbeddedData gBasekeysJpg;
extern const EmbeddedData gBmindentJpg;
extern const EmbeddedData gBmseqJpg;
extern const EmbeddedData gBookmarksJpg;
extern const EmbeddedData gDragexJpg;
extern const EmbeddedData gDragiconJpg;
extern const EmbeddedData gHtileJpg;
extern const EmbeddedData gLogJpg;
extern const EmbeddedData gLogoJpg;
