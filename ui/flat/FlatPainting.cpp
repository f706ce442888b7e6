// Frames are filled rectangles rather than pen strokes, so no pen width or antialiasing can move them.
#include "FlatPainting.h"

#include <QPainter>

namespace FlatPainting {

void drawFrame(QPainter& painter, const QRect& rect, const QColor& color) {
    drawEdge(painter, rect, color, color);
}

void drawEdge(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
    if (rect.isEmpty()) return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), topLeft);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), topLeft);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), bottomRight);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), bottomRight);
}

}  // namespace FlatPainting
