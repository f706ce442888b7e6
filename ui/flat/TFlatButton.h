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
    Q_PROPERTY(int NumGlyphs READ numGlyphs WRITE setNumGlyphs)
    Q_PROPERTY(GlyphLayout Layout READ layout WRITE setLayout)
    Q_PROPERTY(int Margin READ margin WRITE setMargin)
    Q_PROPERTY(int Spacing READ spacing WRITE setSpacing)
    Q_PROPERTY(Transparency TransparentMode READ transparentMode WRITE setTransparentMode)
    Q_PROPERTY(bool UseAdvColors READ useAdvColors WRITE setUseAdvColors)

public:
    enum GlyphLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
    Q_ENUM(GlyphLayout)
    // tmAlways: the face is never filled; tmNotFocused: filled only under the mouse or while held.
    enum Transparency { tmAlways, tmNotFocused, tmNone };
    Q_ENUM(Transparency)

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
    // One picture, or NumGlyphs pictures side by side: normal, disabled, held down.
    QPixmap glyph() const { return glyph_; }
    void setGlyph(const QPixmap& glyph);
    int numGlyphs() const { return numGlyphs_; }
    void setNumGlyphs(int count);
    GlyphLayout layout() const { return layout_; }
    void setLayout(GlyphLayout layout);
    // Distance of the glyph from the edge on its side; -1 centres it.
    int margin() const { return margin_; }
    void setMargin(int margin);
    // Room between glyph and caption. The button shows no caption, so it never moves the glyph.
    int spacing() const { return spacing_; }
    void setSpacing(int spacing);
    Transparency transparentMode() const { return transparentMode_; }
    void setTransparentMode(Transparency mode);
    // When true, the hover and held faces are derived from Color instead of ColorFocused and ColorDown.
    bool useAdvColors() const { return useAdvColors_; }
    void setUseAdvColors(bool use);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QSize glyphSize() const;
    QPoint glyphPosition() const;
    QColor faceColor() const;
    void setHovered(bool hovered);

    std::optional<QColor> color_;
    QColor colorFocused_ = clFlatButtonFocused;
    QColor colorDown_ = clFlatButtonDown;
    QColor colorBorder_ = clFlatBorder;
    QColor colorHighLight_ = clWhite;
    QColor colorShadow_ = clBlack;
    QPixmap glyph_;
    int numGlyphs_ = 1;
    GlyphLayout layout_ = blGlyphTop;
    int margin_ = -1;
    int spacing_ = 4;
    Transparency transparentMode_ = tmNone;
    bool useAdvColors_ = false;
    bool hovered_ = false;
};
