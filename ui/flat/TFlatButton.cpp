// The button paints face, edge and glyph itself. The glyph is placed the way classic bitmap buttons
// place it, so pictures drawn for the original window line up the same.
#include "TFlatButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "FlatPainting.h"

TFlatButton::TFlatButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Repaints on entering and leaving, for the face under the mouse.
    setAttribute(Qt::WA_Hover);
}

QColor TFlatButton::color() const {
    if (color_) return *color_;
    const QWidget* owner = parentWidget() ? parentWidget() : this;
    return owner->palette().color(owner->backgroundRole());
}

void TFlatButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

void TFlatButton::setColorFocused(const QColor& color) {
    colorFocused_ = color;
    update();
}

void TFlatButton::setColorDown(const QColor& color) {
    colorDown_ = color;
    update();
}

void TFlatButton::setColorBorder(const QColor& color) {
    colorBorder_ = color;
    update();
}

void TFlatButton::setColorHighLight(const QColor& color) {
    colorHighLight_ = color;
    update();
}

void TFlatButton::setColorShadow(const QColor& color) {
    colorShadow_ = color;
    update();
}

void TFlatButton::setGlyph(const QPixmap& glyph) {
    glyph_ = glyph;
    updateGeometry();
    update();
}

// Logical (device-independent) size, so a high-resolution picture lands where a plain one does.
QSize TFlatButton::glyphSize() const {
    const QSizeF size = glyph_.deviceIndependentSize();
    return QSize(static_cast<int>(size.width()), static_cast<int>(size.height()));
}

// The divisions truncate toward zero, as in the classic layout, so a glyph wider than the button may lose
// more on its right than its left.
QPoint TFlatButton::glyphPosition() const {
    const QSize glyph = glyphSize();
    return QPoint((width() - glyph.width() + 1) / 2, (height() - glyph.height() + 1) / 2);
}

QSize TFlatButton::sizeHint() const {
    return glyph_.isNull() ? QSize(75, 25) : glyphSize() + QSize(4, 4);
}

void TFlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool hovered = underMouse() && !draggedOff_;
    if (isDown() || hovered) {
        painter.fillRect(rect(), isDown() ? colorDown_ : colorFocused_);
        QPalette edge;
        edge.setColor(QPalette::Light, colorHighLight_);
        edge.setColor(QPalette::Dark, colorShadow_);
        FlatPainting::drawEdge(&painter, rect(), edge, isDown());
    } else {
        painter.fillRect(rect(), color());
        FlatPainting::drawFrame(&painter, rect(), colorBorder_);
    }
    if (glyph_.isNull()) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 rounds a scaled picture's place to whole device pixels unless antialiased (Qt 6.4 did not),
    // which at 125 % moves the glyph by a device pixel.
    painter.setRenderHint(QPainter::Antialiasing);
#endif
    painter.drawPixmap(QRect(glyphPosition() + (isDown() ? QPoint(1, 1) : QPoint()), glyphSize()), glyph_);
}

// Qt 6.4 and 6.8 alike hold back the leave event while a mouse button is down on the button, so
// underMouse() stays true when a press is dragged off; the button then looks at rest, and dragged back on,
// held down again.
void TFlatButton::mouseMoveEvent(QMouseEvent* event) {
    draggedOff_ = (event->buttons() & Qt::LeftButton) && !rect().contains(event->position().toPoint());
    QAbstractButton::mouseMoveEvent(event);
}

void TFlatButton::mouseReleaseEvent(QMouseEvent* event) {
    draggedOff_ = false;
    QAbstractButton::mouseReleaseEvent(event);
}
