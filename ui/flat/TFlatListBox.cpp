// The list fills its background and has QFrame draw its border, under the viewport, which paints only the
// rows (through a delegate); QListWidget still provides the items and their accessibility.
#include "TFlatListBox.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>

#include "FlatPainting.h"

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

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Qt 6.8's styles draw a plain frame with qDrawPlainRect, which at 125 % or 150 % ends the frame a device
// pixel inside the list's right and bottom edges; this style draws it with the flat controls' own frame.
class FlatListStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element == CE_ShapedFrame && frame && frame->frameShape == QFrame::Box &&
            !(frame->state & (State_Sunken | State_Raised))) {
            // The colour Qt's styles take for a plain frame.
            const QPalette::ColorRole role = widget ? widget->foregroundRole() : QPalette::WindowText;
            FlatPainting::drawFrame(painter, frame->rect, frame->palette.color(role), frame->lineWidth);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// One style for every list box, made for the first; the application owns it, so it outlives the lists.
QStyle* flatListStyle() {
    static QPointer<FlatListStyle> style;
    if (!style) {
        style = new FlatListStyle;
        style->setParent(qApp);
    }
    return style;
}
#endif

}  // namespace

TFlatListBox::TFlatListBox(QWidget* parent) : QListWidget(parent) {
    // The border: a plain one-pixel frame, in ColorBorder (see initStyleOption).
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    setStyle(flatListStyle());
#endif
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // The fill below the rows is the list's own background, painted before its frame. Were it the viewport's,
    // at 150% the viewport, whose edge Qt rounds outward, would paint over the frame's inner bottom row.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    setColor(color_);
    viewport()->setAutoFillBackground(false);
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
    QPalette fill = palette();
    fill.setColor(QPalette::Window, color);
    setPalette(fill);
}

void TFlatListBox::setColorItemsRect(const QColor& color) {
    colorItemsRect_ = color;
    viewport()->update();
}

void TFlatListBox::setColorItemsSelect(const QColor& color) {
    colorItemsSelect_ = color;
    viewport()->update();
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

// A plain frame is drawn in the frame's foreground colour.
void TFlatListBox::initStyleOption(QStyleOptionFrame* option) const {
    QListWidget::initStyleOption(option);
    option->palette.setColor(foregroundRole(), colorBorder_);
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
