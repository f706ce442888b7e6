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
    Q_PROPERTY(QColor ColorArrow READ colorArrow WRITE setColorArrow)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(int ItemHeight READ itemHeight WRITE setItemHeight)
    Q_PROPERTY(bool ScrollBars READ scrollBars WRITE setScrollBars)
    Q_PROPERTY(Transparency TransparentMode READ transparentMode WRITE setTransparentMode)

public:
    // tmAlways: the area below the rows is never filled; tmNotFocused: filled only under the mouse.
    enum Transparency { tmAlways, tmNotFocused, tmNone };
    Q_ENUM(Transparency)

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
    // Kept for the form; the list draws Qt's own scroll bars when it has any.
    QColor colorArrow() const { return colorArrow_; }
    void setColorArrow(const QColor& color);
    QColor colorBorder() const { return colorBorder_; }
    void setColorBorder(const QColor& color);
    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);
    // False: no scroll bars at all (the wheel still scrolls a list taller than the box).
    bool scrollBars() const { return scrollBars_; }
    void setScrollBars(bool show);
    Transparency transparentMode() const { return transparentMode_; }
    void setTransparentMode(Transparency mode);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    QColor color_ = clWhite;
    QColor colorItemsRect_ = clWhite;
    QColor colorItemsSelect_ = clFlatHighlight;
    QColor colorArrow_ = clBlack;
    QColor colorBorder_ = clFlatBorder;
    int itemHeight_ = 17;
    bool scrollBars_ = false;
    Transparency transparentMode_ = tmNone;
    bool hovered_ = false;
};
