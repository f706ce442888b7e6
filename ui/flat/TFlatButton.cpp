// The button paints face, edge and glyph itself. The glyph is placed the way classic bitmap buttons
// place it, so pictures drawn for the original window line up the same.
#include "TFlatButton.h"

#include <qdrawutil.h>

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

TFlatButton::TFlatButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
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

void TFlatButton::setNumGlyphs(int count) {
    numGlyphs_ = std::max(1, count);
    updateGeometry();
    update();
}

void TFlatButton::setLayout(GlyphLayout layout) {
    layout_ = layout;
    update();
}

void TFlatButton::setMargin(int margin) {
    margin_ = margin;
    update();
}

void TFlatButton::setSpacing(int spacing) {
    spacing_ = spacing;
    update();
}

void TFlatButton::setTransparentMode(Transparency mode) {
    transparentMode_ = mode;
    update();
}

void TFlatButton::setUseAdvColors(bool use) {
    useAdvColors_ = use;
    update();
}

// Logical (device-independent) size of one glyph, so a high-resolution picture lands where a plain one does.
QSize TFlatButton::glyphSize() const {
    if (glyph_.isNull()) return {};
    const QSizeF size = glyph_.deviceIndependentSize();
    return QSize(static_cast<int>(size.width()) / numGlyphs_, static_cast<int>(size.height()));
}

// The glyph alone is placed (without a caption the spacing does not apply). The divisions truncate toward
// zero, as in the classic layout, so a glyph wider than the button may lose more on its right than its left.
QPoint TFlatButton::glyphPosition() const {
    const QSize glyph = glyphSize();
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    const int along = horizontal ? width() : height();
    const int glyphAlong = horizontal ? glyph.width() : glyph.height();
    const int margin = margin_ == -1 ? (along - glyphAlong + 1) / 2 : margin_;
    const bool fromFarSide = layout_ == blGlyphRight || layout_ == blGlyphBottom;
    const int offset = fromFarSide ? along - margin - glyphAlong : margin;
    const int across = horizontal ? (height() - glyph.height() + 1) / 2 : (width() - glyph.width() + 1) / 2;
    return horizontal ? QPoint(offset, across) : QPoint(across, offset);
}

QColor TFlatButton::faceColor() const {
    if (isDown()) return useAdvColors_ ? color().darker(115) : colorDown_;
    if (hovered_) return useAdvColors_ ? color().lighter(115) : colorFocused_;
    return color();
}

QSize TFlatButton::sizeHint() const {
    return glyph_.isNull() ? QSize(75, 25) : glyphSize() + QSize(4, 4);
}

void TFlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool lit = isDown() || hovered_;
    if (transparentMode_ == tmNone || (transparentMode_ == tmNotFocused && lit))
        painter.fillRect(rect(), faceColor());
    if (isDown() || hovered_) {
        QPalette edge;
        edge.setColor(QPalette::Light, colorHighLight_);
        edge.setColor(QPalette::Dark, colorShadow_);
        qDrawShadePanel(&painter, rect(), edge, isDown());
    } else {
        qDrawPlainRect(&painter, rect(), colorBorder_);
    }

    if (glyph_.isNull()) return;
    int index = 0;
    if (!isEnabled() && numGlyphs_ > 1)
        index = 1;
    else if (isDown() && numGlyphs_ > 2)
        index = 2;
    const int sourceWidth = glyph_.width() / numGlyphs_;
    const QRectF source(index * sourceWidth, 0, sourceWidth, glyph_.height());
    const QPoint at = glyphPosition() + (isDown() ? QPoint(1, 1) : QPoint(0, 0));
    painter.drawPixmap(QRectF(at, glyphSize()), glyph_, source);
}

void TFlatButton::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    update();
}

void TFlatButton::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void TFlatButton::leaveEvent(QEvent* event) {
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

// Qt 6.4 holds back the leave event while a mouse button is down on the button, so here the look follows the
// pointer itself: a press dragged off shows the button at rest, and dragged back on, held down again.
void TFlatButton::mouseMoveEvent(QMouseEvent* event) {
    QAbstractButton::mouseMoveEvent(event);
    setHovered(rect().contains(event->position().toPoint()));
}

// QAbstractButton would click on Space; this button answers the mouse only.
void TFlatButton::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

void TFlatButton::keyReleaseEvent(QKeyEvent* event) {
    QWidget::keyReleaseEvent(event);
}
