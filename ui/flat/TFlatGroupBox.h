// A flat coloured panel with a one-pixel border and no caption; its labels show its fill behind them.
#pragma once

#include <QColor>
#include <QWidget>

#include "FlatColors.h"

class TFlatGroupBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(BorderStyle Border READ border WRITE setBorder)
    Q_PROPERTY(bool Transparent READ transparent WRITE setTransparent)

public:
    enum BorderStyle { brFull, brOnlyTopLine };
    Q_ENUM(BorderStyle)

    explicit TFlatGroupBox(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QColor colorBorder() const { return colorBorder_; }
    void setColorBorder(const QColor& color);
    BorderStyle border() const { return border_; }
    void setBorder(BorderStyle border);
    // A transparent box draws only its border; whatever is behind it shows through.
    bool transparent() const { return transparent_; }
    void setTransparent(bool transparent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = clFlatFace;
    QColor colorBorder_ = clFlatBorder;
    BorderStyle border_ = brFull;
    bool transparent_ = false;
};
