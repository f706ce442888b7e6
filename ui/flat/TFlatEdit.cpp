// The field paints its fill and border itself and leaves text, selection, cursor and input-method
// preedit to QLineEdit, whose own background is made transparent so that it cannot cover the fill.
#include "TFlatEdit.h"

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QPainter>

#include "FlatPainting.h"
#include "TFlatGroupBox.h"

TFlatEdit::TFlatEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    // Keeps the text, its selection and the cursor off the border.
    setTextMargins(1, 1, 1, 1);
    setAttribute(Qt::WA_Hover);
    keepBaseTransparent();
}

QColor TFlatEdit::colorFlat() const {
    if (colorFlat_) return *colorFlat_;
    if (parentColor_) {
        if (auto* box = qobject_cast<const TFlatGroupBox*>(parentWidget())) return box->color();
        if (QWidget* parent = parentWidget()) return parent->palette().color(parent->backgroundRole());
    }
    return clWhite;
}

void TFlatEdit::setColorFlat(const QColor& color) {
    colorFlat_ = color;
    update();
}

void TFlatEdit::setColorFocused(const QColor& color) {
    colorFocused_ = color;
    update();
}

void TFlatEdit::setColorBorder(const QColor& color) {
    colorBorder_ = color;
    update();
}

void TFlatEdit::setParentColor(bool parentColor) {
    parentColor_ = parentColor;
    update();
}

bool TFlatEdit::showsFocusedColor() const {
    if (hasFocus()) return true;
    if (!hovered_) return false;
    auto* focused = qobject_cast<TFlatEdit*>(QApplication::focusWidget());
    return !focused || focused->window() != window();
}

void TFlatEdit::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), showsFocusedColor() ? colorFocused_ : colorFlat());
        FlatPainting::drawFrame(painter, rect(), colorBorder_);
    }
    QLineEdit::paintEvent(event);
}

void TFlatEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // A palette set later (by the form, say) would bring back an opaque base.
    if (event->type() == QEvent::PaletteChange) keepBaseTransparent();
}

void TFlatEdit::keepBaseTransparent() {
    if (palette().color(QPalette::Base) == Qt::transparent) return;
    QPalette transparentBase = palette();
    transparentBase.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparentBase);
}

void TFlatEdit::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QLineEdit::enterEvent(event);
}

void TFlatEdit::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QLineEdit::leaveEvent(event);
}

// A hovered field's look depends on whether another field has the focus, so all of them repaint.
void TFlatEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    updateEditsOfWindow();
}

void TFlatEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    updateEditsOfWindow();
}

void TFlatEdit::updateEditsOfWindow() {
    for (TFlatEdit* edit : window()->findChildren<TFlatEdit*>()) edit->update();
}
