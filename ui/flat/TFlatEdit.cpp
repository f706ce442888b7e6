// The field paints its fill and border itself and leaves text, selection, cursor and input-method
// preedit to QLineEdit, whose own background is made transparent so that it cannot cover the fill, and
// whose text colour is kept to the one that goes with the fill.
#include "TFlatEdit.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

#include "FlatPainting.h"

TFlatEdit::TFlatEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    // Keeps the text, its selection and the cursor off the border.
    setTextMargins(1, 1, 1, 1);
    connect(qApp, &QApplication::focusChanged, this, &TFlatEdit::followFocus);
    followFill();
}

// A focused field gives its focus away in ~QWidget, after this object is gone, and the application then
// reports the change to every follower: this one must no longer be among them.
TFlatEdit::~TFlatEdit() {
    disconnect(qApp, &QApplication::focusChanged, this, &TFlatEdit::followFocus);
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

// A flat control names its fill Color (a TFlatGroupBox's is the one a field sits on); any other parent lends
// its background, which follows the desktop, and so its text colour.
FlatFill TFlatEdit::restingFill() const {
    if (colorFlat_) return FlatFill::own(*colorFlat_);
    const QWidget* parent = parentWidget();
    if (parentColor_ && parent) {
        const QVariant color = parent->property("Color");
        if (color.metaType() == QMetaType::fromType<QColor>()) return FlatFill::own(color.value<QColor>());
        return FlatFill::fromDesktop(parent->palette(), parent->backgroundRole(), parent->foregroundRole());
    }
    return FlatFill::own(clWhite);
}

FlatFill TFlatEdit::currentFill() const {
    return showsFocusedColor() ? FlatFill::own(colorFocused_) : restingFill();
}

bool TFlatEdit::showsFocusedColor() const {
    if (hasFocus()) return true;
    if (!underMouse()) return false;
    auto* focused = qobject_cast<TFlatEdit*>(QApplication::focusWidget());
    return !focused || focused->window() != window();
}

void TFlatEdit::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.fillRect(rect(), currentFill().color);
        FlatPainting::drawFrame(&painter, rect(), colorBorder_);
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
    followFill();
    QLineEdit::enterEvent(event);
}

void TFlatEdit::leaveEvent(QEvent* event) {
    followFill();
    QLineEdit::leaveEvent(event);
}

// Where the focus goes decides the fill of the field it leaves or enters, and of a field under the mouse.
void TFlatEdit::followFocus(QWidget* old, QWidget* now) {
    if (old == this || now == this || underMouse()) followFill();
}
