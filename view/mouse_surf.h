#pragma once
// Fly over the text: while the left button is held on blank space, moving the mouse scrolls
// the view instead of selecting. The speed grows the longer a movement keeps its direction,
// the cursor goes back to where it was, and with SHIFT the partner view scrolls along.
#include <cstdint>

struct View;
struct ViewState;

const int kSurfIdle = 0;
const int kSurfVertical = 1;
const int kSurfHorizontal = 2;
const int kSurfUndecided = 10;
const int kSurfMaxColumn = 4096;

struct MouseSurf {
  int32_t state = 0;
  int32_t startX = 0, startY = 0;  // origin of the direction test; (0, 0) none
  int64_t lastActivity = 0;
  int32_t hDirection = 0;
  double hSpeed = 0;  // columns per move
  int32_t vDirection = 0;
  double vSpeed = 0;  // lines per move
  double vAcceleration = 0;
  int64_t smallMoveTick = 0;
  int32_t lastDx = 0, lastDy = 0;
  int64_t jitterTick = 0;
  int32_t totalX = 0, totalY = 0;
  View *surfOwner = nullptr;

  MouseSurf() { reset(); }
  void reset();
  void setOwner(View *view) { surfOwner = view; }
  View *owner() const { return surfOwner; }
  ViewState *ownerState() const;
  // 2 when the view's position changed (the caller recomposes and repaints), else 0.
  int onMouse(int x, int y, int prevX, int prevY);

 private:
  bool isJitter(int delta, int32_t *last, int64_t now);
  void testDirection(int x, int y, int64_t now);
  void resetVertical();
  int surfVertical(int dy, int64_t now);
  int surfHorizontal(int dx, int64_t now);
  void accelerate(int visible);
};
