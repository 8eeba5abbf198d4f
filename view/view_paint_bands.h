#pragma once
// Two layers of a view's paint that lie behind the text rows: the fading rows of recently
// loaded text while a load runs, and the help pictures, one text row's band at a time.
struct View;
struct PaintFrame;

void paintLoadPreview(View *view, const PaintFrame &frame);
void paintHelpPictures(View *view, const PaintFrame &frame);
