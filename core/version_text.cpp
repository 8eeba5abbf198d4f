/*
 * Builds the version banner and passes formatted messages to the host's print callback. An
 * override is returned as it stands; otherwise each call writes the banner anew, with the suffix
 * if one is set, into one static buffer that the next call overwrites.
 */
#include "core/version_text.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/host_callbacks.h"
#include "core/strings.h"

static char gVersionSuffix[40];
static bool gHasVersionSuffix = false;
static const char *gVersionOverride = nullptr;
static char gVersionText[90];

const char *programVersionText() {
  if (gVersionOverride) return gVersionOverride;
  if (gHasVersionSuffix)
    snprintf(gVersionText, sizeof gVersionText, "Kelvarix 1.6.6 %s (windows-any)", gVersionSuffix);
  else
    snprintf(gVersionText, sizeof gVersionText, "Kelvarix 1.6.6 (windows-any)");
  // The words inside the parentheses begin with capitals.
  char *p = strchr(gVersionText, '(');
  // A letter is raised only when the character before it was none: "(windows-any)" becomes
  // "(Windows-Any)", as the hyphen ends the first word.
  for (bool inWord = false; p && *p; p++) {
    bool letter = isalpha(static_cast<unsigned char>(*p));
    if (letter && !inWord) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    inWord = letter;
  }
  return gVersionText;
}

void setVersionSuffix(const char *text) {
  strcopy(gVersionSuffix, text, sizeof gVersionSuffix);
  gHasVersionSuffix = true;
}

void clearVersionSuffix() { gHasVersionSuffix = false; }

// Null brings the built banner back.
void setVersionOverride(const char *text) { gVersionOverride = text; }

int hostPrintf(const char *format, ...) {
  if (!gHostPrintCallback) return 0;
  char text[1025];
  va_list args;
  va_start(args, format);
  // Text beyond 1024 characters is cut off.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  gHostPrintCallback(text);
  return 0;
}

void libraryPostLoadHook() {}
