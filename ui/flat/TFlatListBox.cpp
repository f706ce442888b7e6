// The list paints its border, its background and (through a delegate) its rows itself, so its look does
// not depend on the Qt style; QListWidget still provides the items and their accessibility.
#include "TFlatListBox.h"

#include <qdrawutil.h>

#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr int TextIndent = 2;

// One row: ItemHeight pixels high, its text on one line, clipped at the right edge, never wrapped or elided.
class FlatListRowDelegate : public QStyledItemDelegate {
public:
    explicit FlatListRowDelegate(TFlatListBox* list) : QStyledItemDelegate(list), list_(list) {}

    // Only the height counts: in a top-to-bottom list every row is as wide as the view, and a one-pixel
    // width keeps a long text from making the list wider than the box.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(1, list_->itemHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool marked = option.state & QStyle::State_Selected;
        const FlatFill fill =
            FlatFill::own(marked ? list_->colorItemsSelect() : list_->colorItemsRect(), marked);
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect, fill.color);
        painter->setFont(option.font);
        painter->setPen(fill.text);
        painter->drawText(option.rect.adjusted(TextIndent, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

private:
    TFlatListBox* list_;
};

}  // namespace

TFlatListBox::TFlatListBox(QWidget* parent) : QListWidget(parent) {
    // A plain one-pixel frame reserves the border's room; event() paints it.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_Hover);
    setItemDelegate(new FlatListRowDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A mark belongs to the rows it was made on; clear() resets the selection by itself.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &QAbstractItemView::clearSelection);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &QAbstractItemView::clearSelection);
}

void TFlatListBox::setColor(const QColor& color) {
    color_ = color;
    viewport()->update();
}

void TFlatListBox::setColorItemsRect(const QColor& color) {
    colorItemsRect_ = color;
    viewport()->update();
}

void TFlatListBox::setColorItemsSelect(const QColor& color) {
    colorItemsSelect_ = color;
    viewport()->update();
}

void TFlatListBox::setColorArrow(const QColor& color) {
    colorArrow_ = color;
    update();
}

void TFlatListBox::setColorBorder(const QColor& color) {
    colorBorder_ = color;
    update();
}

void TFlatListBox::setItemHeight(int height) {
    itemHeight_ = height;
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TFlatListBox::setScrollBars(bool show) {
    scrollBars_ = show;
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    update();
}

void TFlatListBox::setTransparentMode(Transparency mode) {
    transparentMode_ = mode;
    viewport()->update();
}

// The box's own paint events cover only the border around the viewport.
bool TFlatListBox::event(QEvent* event) {
    if (event->type() != QEvent::Paint) return QListWidget::event(event);
    QPainter painter(this);
    qDrawPlainRect(&painter, rect(), colorBorder_);
    return true;
}

void TFlatListBox::paintEvent(QPaintEvent* event) {
    if (transparentMode_ == tmNone || (transparentMode_ == tmNotFocused && hovered_)) {
        QPainter painter(viewport());
        painter.fillRect(event->rect(), color_);
    }
    QListWidget::paintEvent(event);
}

void TFlatListBox::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    viewport()->update();
    QListWidget::enterEvent(event);
}

void TFlatListBox::leaveEvent(QEvent* event) {
    hovered_ = false;
    viewport()->update();
    QListWidget::leaveEvent(event);
}

// Only the mouse marks a row: a press on a row (or a drag over rows while pressed) marks it, and nothing else
// does. Ctrl does not unmark it, a click below the last row (which Qt would treat as a click on nothing)
// leaves the mark alone, and so do the keys that move the list's current row (arrows, Home, End, a typed
// row's start) and Ctrl+Space, which would unmark it.
QItemSelectionModel::SelectionFlags TFlatListBox::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const {
    switch (event ? event->type() : QEvent::None) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            if (!index.isValid()) return QItemSelectionModel::NoUpdate;
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        default:
            return QItemSelectionModel::NoUpdate;
    }
}
