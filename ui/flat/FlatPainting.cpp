// The frame and the edge are Qt's own qDrawPlainRect and qDrawShadePanel.
#include "FlatPainting.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QPalette>

namespace FlatPainting {

void drawFrame(QPainter* painter, const QRect& rect, const QColor& color, int lineWidth) {
    qDrawPlainRect(painter, rect, color, lineWidth);
}

void drawEdge(QPainter* painter, const QRect& rect, const QPalette& palette, bool sunken) {
    qDrawShadePanel(painter, rect, palette, sunken);
}

}  // namespace FlatPainting
