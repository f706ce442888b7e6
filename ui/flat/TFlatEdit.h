// A flat one-line text field: a one-pixel border around a plain fill that lights up while it is in use.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <optional>

#include "FlatColors.h"

class TFlatEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor ColorFlat READ colorFlat WRITE setColorFlat)
    Q_PROPERTY(QColor ColorFocused READ colorFocused WRITE setColorFocused)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(bool ParentColor READ parentColor WRITE setParentColor)

public:
    explicit TFlatEdit(QWidget* parent = nullptr);
    ~TFlatEdit() override;

    // The fill at rest. Once set, it is used as set, whatever ParentColor says. Until then it follows
    // the parent while ParentColor is true (its Color, as a TFlatGroupBox has, or else its background
    // colour) and is white otherwise.
    QColor colorFlat() const;
    void setColorFlat(const QColor& color);
    // The fill while the field has the keyboard focus, or while the mouse is over it and no TFlatEdit of
    // the same window has the focus.
    QColor colorFocused() const { return colorFocused_; }
    void setColorFocused(const QColor& color);
    QColor colorBorder() const { return colorBorder_; }
    void setColorBorder(const QColor& color);
    bool parentColor() const { return parentColor_; }
    void setParentColor(bool parentColor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool showsFocusedColor() const;
    FlatFill restingFill() const;
    FlatFill currentFill() const;
    void followFill();
    void followFocus(QWidget* old, QWidget* now);

    std::optional<QColor> colorFlat_;
    QColor colorFocused_ = clWhite;
    QColor colorBorder_ = clFlatBorder;
    bool parentColor_ = true;
};
