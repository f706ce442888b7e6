// A flat editable drop-down: an edit field and an arrow box, with a prompt shown while nothing is chosen.
// The prompt is not text to edit: typing replaces it. Text typed into the field chooses the entry it
// completes to, so the field never shows one entry while another is chosen.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QString>
#include <optional>

#include "FlatColors.h"

// How the parts work together:
// - The prompt is the edit field's text while nothing is chosen (currentIndex -1). QComboBox rewrites or
//   empties that text whenever the index or the list changes (how and when differs between Qt versions),
//   so after each such change (currentIndexChanged, and rows added, removed or reset in the list) the
//   prompt is put back.
// - The placeholder text is never painted (paintEvent is ours); it is set only because without one
//   QComboBox chooses the first entry as soon as it is added.
// - The proxy style (FlatComboStyle, one for all combo boxes) places the edit field and the arrow box
//   where paintEvent draws them, for mouse hits too, and keeps the list dropping down below the field.
// - The application-wide event filter is installed only while the user types: a mouse press anywhere
//   outside the chooser ends the typing, so that a button that takes no focus sees the typed choice.
class TFlatComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ color WRITE setColor)
    Q_PROPERTY(QColor ColorArrow READ colorArrow WRITE setColorArrow)
    Q_PROPERTY(QColor ColorArrowBackground READ colorArrowBackground WRITE setColorArrowBackground)
    Q_PROPERTY(QColor ColorBorder READ colorBorder WRITE setColorBorder)
    Q_PROPERTY(int ItemHeight READ itemHeight WRITE setItemHeight)
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex)

public:
    explicit TFlatComboBox(QWidget* parent = nullptr);

    // The field's fill, also behind the drop-down list's rows; the palette's Base colour until set.
    QColor color() const;
    void setColor(const QColor& color);
    // The field's fill and the colour of the text on it.
    FlatFill fieldFill() const;
    QColor colorArrow() const { return colorArrow_; }
    void setColorArrow(const QColor& color);
    QColor colorArrowBackground() const { return colorArrowBackground_; }
    void setColorArrowBackground(const QColor& color);
    QColor colorBorder() const { return colorBorder_; }
    void setColorBorder(const QColor& color);
    // Height in pixels of one row of the drop-down list.
    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height);
    // The prompt, shown as the edit text whenever no entry is chosen. It is not an entry.
    QString text() const { return prompt_; }
    void setText(const QString& prompt);
    // The chosen entry's position, -1 while nothing is chosen; the same as currentIndex.
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void showPromptIfNothingChosen();
    void selectPromptToReplace();
    void followFill();
    void watchForTypingToEnd();
    void chooseTypedText();

    std::optional<QColor> color_;
    QColor colorArrow_ = clBlack;
    QColor colorArrowBackground_ = clFlatArrowBackground;
    QColor colorBorder_ = clFlatBorder;
    int itemHeight_ = 13;
    QString prompt_;
};
