// A flat list of one-line rows of fixed height; a clicked row stays marked until the rows change.
#pragma once

#include <QColor>
#include <QListWidget>

#include "FlatColors.h"

class TFlatListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorItemsRect READ colorItemsRect WRITE setColorItemsRect)
    Q_PROPERTY(QColor ColorItemsSelect READ colorItemsSelect WRITE setColorItemsSelect)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(int ItemHeight READ itemHeight WRITE setItemHeight)
    Q_PROPERTY(bool ScrollBars READ scrollBars WRITE setScrollBars)

public:
    explicit TFlatListBox(QWidget* parent = nullptr);

    // The fill below the last row.
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // The fill of an unmarked row, whose text is black.
    QColor colorItemsRect() const { return colorItemsRect_; }
    void setColorItemsRect(const QColor& color);
    // The fill of the marked row, whose text is white.
    QColor colorItemsSelect() const { return colorItemsSelect_; }
    void setColorItemsSelect(const QColor& color);
    QColor colorBorder() const { return colorBorder_; }
    void setColorBorder(const QColor& color);
    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);
    // False: no scroll bars at all (the wheel still scrolls a list taller than the box).
    bool scrollBars() const { return scrollBars_; }
    void setScrollBars(bool show);

protected:
    void initStyleOption(QStyleOptionFrame* option) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    QColor color_ = clWhite;
    QColor colorItemsRect_ = clWhite;
    QColor colorItemsSelect_ = clFlatHighlight;
    QColor colorBorder_ = clFlatBorder;
    int itemHeight_ = 17;
    bool scrollBars_ = false;
};
