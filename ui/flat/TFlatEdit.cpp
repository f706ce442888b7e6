// The field paints its fill and border itself and leaves text, selection, cursor and input-method
// preedit to QLineEdit, whose own background is made transparent so that it cannot cover the fill, and
// whose text colour is kept to the one that goes with the fill.
#include "TFlatEdit.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QPainter>

#include "TFlatGroupBox.h"

TFlatEdit::TFlatEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    // Keeps the text, its selection and the cursor off the border.
    setTextMargins(1, 1, 1, 1);
    setAttribute(Qt::WA_Hover);
    followFill();
}

QColor TFlatEdit::colorFlat() const {
    return restingFill().color;
}

void TFlatEdit::setColorFlat(const QColor& color) {
    colorFlat_ = color;
    followFill();
}

void TFlatEdit::setColorFocused(const QColor& color) {
    colorFocused_ = color;
    followFill();
}

void TFlatEdit::setColorBorder(const QColor& color) {
    colorBorder_ = color;
    update();
}

void TFlatEdit::setParentColor(bool parentColor) {
    parentColor_ = parentColor;
    followFill();
}

// A parent other than a group box lends its background, which follows the desktop, and so its text colour.
FlatFill TFlatEdit::restingFill() const {
    if (colorFlat_) return FlatFill::own(*colorFlat_);
    if (parentColor_) {
        if (auto* box = qobject_cast<const TFlatGroupBox*>(parentWidget()))
            return FlatFill::own(box->color());
        if (QWidget* parent = parentWidget())
            return FlatFill::fromDesktop(parent->palette(), parent->backgroundRole(),
                                         parent->foregroundRole());
    }
    return FlatFill::own(clWhite);
}

FlatFill TFlatEdit::currentFill() const {
    return showsFocusedColor() ? FlatFill::own(colorFocused_) : restingFill();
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
        painter.fillRect(rect(), currentFill().color);
        qDrawPlainRect(&painter, rect(), colorBorder_);
    }
    QLineEdit::paintEvent(event);
}

// A palette set later (by the form, or the desktop's when its colour scheme changes) would bring back an
// opaque base and the desktop's text colour; a new parent may lend another fill.
void TFlatEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) followFill();
}

// QLineEdit draws the text in its palette's Text colour, which has to go with the fill shown now.
void TFlatEdit::followFill() {
    currentFill().applyTo(*this);
    update();
}

void TFlatEdit::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    followFill();
    QLineEdit::enterEvent(event);
}

void TFlatEdit::leaveEvent(QEvent* event) {
    hovered_ = false;
    followFill();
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
    for (TFlatEdit* edit : window()->findChildren<TFlatEdit*>()) edit->followFill();
}
