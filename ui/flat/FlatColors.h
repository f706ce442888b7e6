// The colours of the flat controls: the window's named colours, the control pack's defaults, and which colour
// the text on each fill takes.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPalette>

// Named colours the window's form uses.
inline constexpr QColor clTeal{0, 128, 128};
inline constexpr QColor clPurple{128, 0, 128};
inline constexpr QColor clYellow{255, 255, 0};
inline constexpr QColor clMoneyGreen{192, 220, 192};
inline constexpr QColor clWhite{255, 255, 255};
inline constexpr QColor clBlack{0, 0, 0};

// Defaults of the flat controls.
inline constexpr QColor clFlatBorder{160, 150, 131};
inline constexpr QColor clFlatButtonFocused{235, 234, 225};
inline constexpr QColor clFlatButtonDown{217, 214, 197};
inline constexpr QColor clFlatArrowBackground{217, 214, 197};
inline constexpr QColor clFlatFace{212, 208, 200};
// The drop-down row under the mouse.
inline constexpr QColor clFlatHighlight{0, 0, 128};

// A fill together with the colour of text drawn on it. The layout's own fills (a control's colour
// properties and the pack's defaults) are fixed colours that look the same under every desktop colour
// scheme, and so does text on them: black, or white on the fill that marks a row, as on a default desktop.
// A fill that follows the desktop (the palette's window or base colour) keeps the palette's own text colour,
// so that a dark scheme stays dark with light text.
struct FlatFill {
    QColor color;
    QColor text;

    // One of the layout's own fills; `marking` for the fill of a marked or highlighted row.
    static FlatFill own(const QColor& color, bool marking = false) {
        return {color, marking ? clWhite : clBlack};
    }
    // The desktop's colour `fill` of `palette`, with the palette's colour `text` on it.
    static FlatFill fromDesktop(const QPalette& palette, QPalette::ColorRole fill, QPalette::ColorRole text) {
        return {palette.color(fill), palette.color(text)};
    }

    // Has `edit`, painted over this fill, draw no background of its own and its text in the fill's text
    // colour. The palette is set only when it differs, which ends the PaletteChange that setting it causes.
    void applyTo(QLineEdit& edit) const {
        QPalette palette = edit.palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::Text, text);
        if (palette != edit.palette()) edit.setPalette(palette);
    }
};
