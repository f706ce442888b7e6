// The group box paints its fill itself; child labels paint no background, so the fill shows through them.
#include "TFlatGroupBox.h"

#include <QPainter>

#include "FlatPainting.h"

TFlatGroupBox::TFlatGroupBox(QWidget* parent) : QWidget(parent) {}

void TFlatGroupBox::setColor(const QColor& color) {
    color_ = color;
    update();
}

void TFlatGroupBox::setColorBorder(const QColor& color) {
    colorBorder_ = color;
    update();
}

void TFlatGroupBox::setBorder(BorderStyle border) {
    border_ = border;
    update();
}

void TFlatGroupBox::setTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

void TFlatGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!transparent_) painter.fillRect(rect(), color_);
    if (border_ == brFull)
        FlatPainting::drawFrame(&painter, rect(), colorBorder_);
    else
        painter.fillRect(QRect(0, 0, width(), 1), colorBorder_);
}
