#pragma once
// The layers of a view's paint, apart from the paint cycle around them.
struct View;
struct PaintFrame;

// Draws every layer of the view into the frame's context in the paint order; 0, or 1 when
// the loading screen had no room and the paint is to end without showing the buffer.
int paintLayers(View *view, PaintFrame &frame);
