#pragma once
// The one-line console status line: a verb, an object (a file name) and an info or percent
// column, redrawn in place at most every 500 ms. It draws on standard error, and only when
// that is a console.
#include <cstdint>

class StatusLine {
 public:
  StatusLine();
  void setWidth(int width);
  void setInfoWidth(int width);
  void fitInfo();
  // Flags: 1 empty the percent text, 2 keep the info, 4 do not draw, 16 postpone the next draw.
  void set(const char *verb, const char *object, const char *info, int flags);
  void setWithProgress(const char *verb, const char *object, int64_t maximum, int64_t current, const char *unit);
  void progress(int64_t maximum, int64_t current, const char *unit);
  void update();
  void drawNow();
  void setAndDraw(const char *verb, const char *object, const char *info, int flags);
  // Flags: 2 replace the line by the object text, 4 blank the percent text.
  void finish(int flags);
  void printf(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void setInfo(const char *format, ...) __attribute__((format(gnu_printf, 2, 3)));
  void clear();
  void erase();
  void splitEvenly();

  const char *percentText() const { return percent; }
  const char *infoText() const { return info; }
  int drawnLength() const { return drawn; }
  int objectColumn() const { return objectWidth; }
  int infoColumn() const { return infoWidth; }

 private:
  static const int kTextSize = 190;
  static const int kBufferSize = 390;

  int32_t totalWidth;
  int32_t objectWidth;
  int32_t infoWidth;
  int32_t drawn;
  int64_t lastDrawTick;
  uint8_t fit;
  int32_t borrowWidth;
  int32_t spinCounter;
  char verb[kTextSize];
  char object[kTextSize];
  char info[kTextSize + 1];
  char printfBuffer[kBufferSize];
  char percent[16];

  bool suppressed() const;
  void draw();
  int drawVerb();
};

extern StatusLine gStatusLine;
