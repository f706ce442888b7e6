// Painting the flat controls share: the plain one-pixel frame and the raised or sunken edge.
#pragma once

class QColor;
class QPainter;
class QPalette;
class QRect;

namespace FlatPainting {

// A plain frame along the inside of `rect`, `lineWidth` logical pixels wide.
void drawFrame(QPainter* painter, const QRect& rect, const QColor& color, int lineWidth = 1);

// A one-pixel edge along the inside of `rect` that makes it look raised, or sunken: the palette's Light
// colour on the lit sides (top and left when raised) and its Dark colour on the others.
void drawEdge(QPainter* painter, const QRect& rect, const QPalette& palette, bool sunken);

}  // namespace FlatPainting
