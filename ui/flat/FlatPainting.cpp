// The frame and the edge are Qt's own qDrawPlainRect and qDrawShadePanel, except where a Qt version draws
// them short of the control's edge on a screen scaled by a fraction.
#include "FlatPainting.h"

#include <qdrawutil.h>

#include <QLineF>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QVarLengthArray>

namespace {

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)

// Qt 6.8's qDrawPlainRect and qDrawShadePanel truncate the rectangle's size in device pixels where Qt 6.4
// rounded it, so at 125 % or 150 % the frame ends a device pixel inside the right and bottom edges. These
// draw them as Qt 6.4 did; at a whole pixel ratio Qt's own are exact and are used.
bool hasFractionalPixelRatio(const QPainter* painter) {
    const qreal ratio = painter->device()->devicePixelRatio();
    return !qFuzzyCompare(ratio, qreal(qRound(ratio)));
}

// Has the painter draw in device pixels, through their centres, and turns `rect` and `lineWidth` into device
// pixels, rounded.
void paintInDevicePixels(QPainter* painter, QRect& rect, int& lineWidth) {
    const qreal ratio = painter->device()->devicePixelRatio();
    painter->scale(1 / ratio, 1 / ratio);
    painter->translate(0.5, 0.5);
    rect = QRect(qRound(ratio * rect.x()), qRound(ratio * rect.y()), qRound(ratio * rect.width()),
                 qRound(ratio * rect.height()));
    lineWidth = qRound(ratio * lineWidth);
}

void drawFrameAsQt64(QPainter* painter, QRect rect, const QColor& color, int lineWidth) {
    painter->save();
    paintInDevicePixels(painter, rect, lineWidth);
    painter->setPen(color);
    painter->setBrush(Qt::NoBrush);
    for (int i = 0; i < lineWidth; ++i)
        painter->drawRect(rect.x() + i, rect.y() + i, rect.width() - 2 * i - 1, rect.height() - 2 * i - 1);
    painter->restore();
}

void drawEdgeAsQt64(QPainter* painter, QRect rect, const QPalette& palette, bool sunken) {
    painter->save();
    int lineWidth = 1;
    paintInDevicePixels(painter, rect, lineWidth);
    const int x = rect.x(), y = rect.y(), w = rect.width(), h = rect.height();
    // The top and left lines leave the bottom-left and top-right corners to the bottom and right ones.
    QVarLengthArray<QLineF, 8> topLeft;
    QVarLengthArray<QLineF, 8> bottomRight;
    for (int i = 0; i < lineWidth; ++i) {
        topLeft.append(QLineF(x, y + i, x + w - 2 - i, y + i));
        topLeft.append(QLineF(x + i, y + h - 2, x + i, y + lineWidth - i));
        bottomRight.append(QLineF(x + i, y + h - 1 - i, x + w - 1, y + h - 1 - i));
        bottomRight.append(QLineF(x + w - 1 - i, y + i, x + w - 1 - i, y + h - lineWidth - 1));
    }
    painter->setPen(sunken ? palette.dark().color() : palette.light().color());
    painter->drawLines(topLeft.data(), int(topLeft.size()));
    painter->setPen(sunken ? palette.light().color() : palette.dark().color());
    painter->drawLines(bottomRight.data(), int(bottomRight.size()));
    painter->restore();
}

#endif

}  // namespace

namespace FlatPainting {

void drawFrame(QPainter* painter, const QRect& rect, const QColor& color, int lineWidth) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (hasFractionalPixelRatio(painter) && !rect.isEmpty()) {
        drawFrameAsQt64(painter, rect, color, lineWidth);
        return;
    }
#endif
    qDrawPlainRect(painter, rect, color, lineWidth);
}

void drawEdge(QPainter* painter, const QRect& rect, const QPalette& palette, bool sunken) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (hasFractionalPixelRatio(painter) && !rect.isEmpty()) {
        drawEdgeAsQt64(painter, rect, palette, sunken);
        return;
    }
#endif
    qDrawShadePanel(painter, rect, palette, sunken);
}

}  // namespace FlatPainting
