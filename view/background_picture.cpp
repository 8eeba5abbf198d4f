/*
 * Turns the configured picture name into decoded pixels and hands them on, so that a later
 * composition can build the bitmap from them. Loading sets gBackgroundLoaded and composing clears
 * it, so loading has to come first.
 */
#include "view/background_picture.h"

#include <cstring>

#include "settings/config_file.h"
#include "settings/config_keywords.h"
#include "log/message_log.h"
#include "core/file_helpers.h"
#include "view/jpeg_decode.h"

uint8_t gBackgroundLoaded;

int loadBackgroundImage() {
  const char *name = gConfigFile.backgroundPicture;
  if (!name || !name[0]) return 1;
  const char *path = name;
  // A name with a backslash is taken as a path as it stands; a bare file name is searched for.
  if (!strchr(name, '\\')) {
    path = findInPath(name, false);
    if (!path) {
      logMessage("background image not found in path:");
      logMessage("%s", name);
      return 1;
    }
  }
  int32_t width = 0, height = 0;
  uint8_t *pixels = loadJpegFile(path, &width, &height);
  // Only a failed decode clears the flag; the earlier returns leave it as it was.
  if (!pixels) {
    gBackgroundLoaded = 0;
    logError(0, "failed to load background:");
    logMessage("%s", path);
    logMessage("use standard .jpg files only.");
    logMessage(" ");
    return 1;
  }
  setBackgroundPicture(pixels, width, height);
  gBackgroundLoaded = 1;
  logMessage("background loaded, %ld x %ld:", (long)width, (long)height);
  logMessage("%s", path);
  logMessage(" ");
  return 0;
}

BackgroundOptions backgroundOptions() {
  return BackgroundOptions{gConfigFile.backFlip, gConfigFile.backRepeat, gConfigFile.backRepeatMirrored, gBackPale};
}

void createConfiguredBackground() {
  createBackgroundImage(backgroundOptions());
  gBackgroundLoaded = 0;
}
