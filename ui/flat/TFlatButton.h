// A flat picture button: a face that lights up under the mouse and sinks while held, with a glyph and no
// caption. It never takes the keyboard focus, so only the mouse presses it.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <optional>

#include "FlatColors.h"

class TFlatButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorFocused READ colorFocused WRITE setColorFocused)
    Q_PROPERTY(QColor ColorDown READ colorDown WRITE setColorDown)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(QColor ColorHighLight READ colorHighLight WRITE setColorHighLight)
    Q_PROPERTY(QColor ColorShadow READ colorShadow WRITE setColorShadow)
    Q_PROPERTY(QPixmap Glyph READ glyph WRITE setGlyph)

public:
    explicit TFlatButton(QWidget* parent = nullptr);

    // The face at rest; until set, the parent's background colour.
    QColor color() const;
    void setColor(const QColor& color);
    // The face under the mouse.
    QColor colorFocused() const { return colorFocused_; }
    void setColorFocused(const QColor& color);
    // The face while held down.
    QColor colorDown() const { return colorDown_; }
    void setColorDown(const QColor& color);
    QColor colorBorder() const { return colorBorder_; }
    void setColorBorder(const QColor& color);
    QColor colorHighLight() const { return colorHighLight_; }
    void setColorHighLight(const QColor& color);
    QColor colorShadow() const { return colorShadow_; }
    void setColorShadow(const QColor& color);
    // The picture, centred on the face.
    QPixmap glyph() const { return glyph_; }
    void setGlyph(const QPixmap& glyph);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QSize glyphSize() const;
    QPoint glyphPosition() const;

    std::optional<QColor> color_;
    QColor colorFocused_ = clFlatButtonFocused;
    QColor colorDown_ = clFlatButtonDown;
    QColor colorBorder_ = clFlatBorder;
    QColor colorHighLight_ = clWhite;
    QColor colorShadow_ = clBlack;
    QPixmap glyph_;
    bool draggedOff_ = false;
};
