// Pixel-exact frames and edges shared by the flat controls, independent of the Qt style.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace FlatPainting {

// A one-pixel frame on the outermost pixels of `rect`.
void drawFrame(QPainter& painter, const QRect& rect, const QColor& color);

// A one-pixel 3-D edge: `topLeft` on the top and left lines, `bottomRight` on the bottom and right lines
// (which own the two corners they share with the others). Raised: (highlight, shadow); sunken: the reverse.
void drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight);

}  // namespace FlatPainting
