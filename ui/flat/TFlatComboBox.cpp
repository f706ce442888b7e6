// The combo paints its field, border and arrow box itself. A small proxy style, one for all combo boxes,
// places the edit field and the arrow box (for mouse hits too) where they are painted and keeps the list
// dropping down below the field, whatever the desktop style.
#include "TFlatComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionComplex>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "FlatPainting.h"

namespace {

constexpr int ArrowBoxWidth = 16;

QRect arrowBoxRect(const QRect& rect) {
    return QRect(rect.right() - ArrowBoxWidth, rect.top() + 1, ArrowBoxWidth, rect.height() - 2);
}

QRect editFieldRect(const QRect& rect) {
    return QRect(rect.left() + 1, rect.top() + 1, rect.width() - ArrowBoxWidth - 2, rect.height() - 2);
}

// Whether the key changes the field's text: it types a character (as QLineEdit decides it), deletes or
// pastes.
bool editsText(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Cut)) return false;
    if (event.matches(QKeySequence::Paste) || event.key() == Qt::Key_Backspace ||
        event.key() == Qt::Key_Delete)
        return true;
    const QString text = event.text();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool command =
        modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    return !text.isEmpty() && !command && (text.at(0).isPrint() || text.at(0).isHighSurrogate());
}

class FlatComboStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget) const override {
        if (control == CC_ComboBox) {
            switch (subControl) {
                case SC_ComboBoxEditField:
                    return editFieldRect(option->rect);
                case SC_ComboBoxArrow:
                    return arrowBoxRect(option->rect);
                case SC_ComboBoxFrame:
                case SC_ComboBoxListBoxPopup:
                    return option->rect;
                default:
                    break;
            }
        }
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Some styles open the list over the field like a menu and ignore maxVisibleItems.
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// One style for every combo box, made for the first; the application owns it, so it outlives the combo boxes.
QStyle* flatComboStyle() {
    static QPointer<FlatComboStyle> style;
    if (!style) {
        style = new FlatComboStyle;
        style->setParent(qApp);
    }
    return style;
}

// One row of the drop-down list: ItemHeight pixels high, plain text on the field's fill, or white on dark
// blue for the row under the mouse.
class FlatComboRowDelegate : public QStyledItemDelegate {
public:
    explicit FlatComboRowDelegate(TFlatComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), combo_->itemHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool highlighted = option.state & QStyle::State_Selected;
        const FlatFill fill = highlighted ? FlatFill::own(clFlatHighlight, true) : combo_->fieldFill();
        painter->save();
        painter->fillRect(option.rect, fill.color);
        painter->setFont(option.font);
        painter->setPen(fill.text);
        painter->drawText(option.rect.adjusted(2, 0, -2, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TFlatComboBox* combo_;
};

}  // namespace

TFlatComboBox::TFlatComboBox(QWidget* parent) : QComboBox(parent) {
    setStyle(flatComboStyle());
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    setItemDelegate(new FlatComboRowDelegate(this));
    followFill();
    // Without a placeholder, QComboBox chooses the first entry as soon as it is added. The placeholder
    // is never painted (paintEvent is ours), so a blank one stands in for an empty prompt.
    setPlaceholderText(QStringLiteral(" "));
    connect(this, &QComboBox::currentIndexChanged, this, &TFlatComboBox::showPromptIfNothingChosen);
    // QComboBox connected its own handlers to the list first, so these run after it has set the text.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &TFlatComboBox::showPromptIfNothingChosen);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &TFlatComboBox::showPromptIfNothingChosen);
    connect(model(), &QAbstractItemModel::modelReset, this, &TFlatComboBox::showPromptIfNothingChosen);
    // The wheel neither gives the focus nor, without it, changes the choice (see wheelEvent).
    setFocusPolicy(Qt::StrongFocus);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TFlatComboBox::watchForTypingToEnd);
    connect(lineEdit(), &QLineEdit::editingFinished, this, &TFlatComboBox::chooseTypedText);
}

QColor TFlatComboBox::color() const {
    return fieldFill().color;
}

void TFlatComboBox::setColor(const QColor& color) {
    color_ = color;
    followFill();
    view()->viewport()->update();
}

FlatFill TFlatComboBox::fieldFill() const {
    if (color_) return FlatFill::own(*color_);
    return FlatFill::fromDesktop(palette(), QPalette::Base, QPalette::Text);
}

void TFlatComboBox::setColorArrow(const QColor& color) {
    colorArrow_ = color;
    update();
}

void TFlatComboBox::setColorArrowBackground(const QColor& color) {
    colorArrowBackground_ = color;
    update();
}

void TFlatComboBox::setColorBorder(const QColor& color) {
    colorBorder_ = color;
    update();
}

void TFlatComboBox::setItemHeight(int height) {
    itemHeight_ = height;
    view()->doItemsLayout();
    update();
}

void TFlatComboBox::setText(const QString& prompt) {
    prompt_ = prompt;
    setPlaceholderText(prompt.isEmpty() ? QStringLiteral(" ") : prompt);
    showPromptIfNothingChosen();
    update();
}

void TFlatComboBox::setItemIndex(int index) {
    setCurrentIndex(index);
    // QComboBox empties the edit field even when the index stays -1, so the prompt has to come back.
    showPromptIfNothingChosen();
    update();
}

void TFlatComboBox::showPromptIfNothingChosen() {
    if (currentIndex() == -1) setEditText(prompt_);
}

// The prompt is only what the field shows before a choice, so wherever a click or a key has put the caret
// in it, the first key that edits and the first text from an input method (committed, or still being
// composed) replace all of it. Selecting it just before the edit leaves the click itself unseen.
void TFlatComboBox::selectPromptToReplace() {
    if (currentIndex() == -1 && !prompt_.isEmpty() && lineEdit()->text() == prompt_) lineEdit()->selectAll();
}

void TFlatComboBox::keyPressEvent(QKeyEvent* event) {
    if (editsText(*event)) selectPromptToReplace();
    QComboBox::keyPressEvent(event);
}

void TFlatComboBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() || !event->preeditString().isEmpty()) selectPromptToReplace();
    QComboBox::inputMethodEvent(event);
}

// Typing ends on Return and when the field loses the focus (editingFinished), and with a mouse press anywhere
// outside the chooser: a button that takes no focus reads the choice in its click, after the press.
void TFlatComboBox::watchForTypingToEnd() {
    qApp->installEventFilter(this);
}

bool TFlatComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* pressed = static_cast<QWidget*>(watched);
        const bool onThisChooser =
            pressed == this || isAncestorOf(pressed) || pressed->window() == view()->window();
        if (!onThisChooser) chooseTypedText();
    }
    return QComboBox::eventFilter(watched, event);
}

// Typed text chooses the entry it completes to, as the field's completion shows it: the first entry that
// starts with it. Text that starts no entry, and an empty field, choose nothing, and the prompt comes back:
// the field then says what the program will use rather than keeping text that names no sign.
void TFlatComboBox::chooseTypedText() {
    qApp->removeEventFilter(this);
    const QString typed = lineEdit()->text();
    const QString shown = currentIndex() == -1 ? prompt_ : itemText(currentIndex());
    if (typed == shown) return;
    setItemIndex(typed.isEmpty() ? -1 : findText(typed, Qt::MatchStartsWith));
}

// Turning the wheel over a chooser that is not in use would change its sign unseen; the window gets the
// wheel instead.
void TFlatComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// The edit field draws its text in its palette's Text colour over the fill painted here.
void TFlatComboBox::followFill() {
    if (QLineEdit* edit = lineEdit()) fieldFill().applyTo(*edit);
    update();
}

// A palette set later (by the form, or the desktop's when its colour scheme changes) would bring back an
// opaque base and the wrong text colour.
void TFlatComboBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) followFill();
}

void TFlatComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), fieldFill().color);
    FlatPainting::drawFrame(&painter, rect(), colorBorder_);
    const QRect box = arrowBoxRect(rect());
    painter.fillRect(box, colorArrowBackground_);
    // A down-pointing triangle, 7 pixels wide and 4 high, built from rows so that it is pixel-exact.
    const QPoint centre = box.center();
    for (int row = 0; row < 4; ++row)
        painter.fillRect(QRect(centre.x() - 3 + row, centre.y() - 1 + row, 7 - 2 * row, 1), colorArrow_);
}
