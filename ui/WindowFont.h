// The window font, in a header of its own so that the start-up benchmark's floor draws with the same one.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>

// Families that draw Simplified Chinese well at 11 px, on each platform, best first. WenQuanYi Micro Hei
// comes first on Linux: a fifth the size of Noto Sans CJK, with a bold drawn from the same file.
inline const QStringList WindowFontFamilies = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Microsoft YaHei",
                                               "PingFang SC", "SimSun"};

// The first installed of WindowFontFamilies at 11 px. Needs the application object.
inline QFont WindowFont() {
    QFont font;
    // One family rather than the list: for a list Qt asks fontconfig for the fallbacks of each weight used,
    // which costs more than loading the font.
    const QStringList installed = QFontDatabase::families();
    const auto family = std::find_if(WindowFontFamilies.begin(), WindowFontFamilies.end(),
                                     [&](const QString& name) { return installed.contains(name); });
    if (family == WindowFontFamilies.end()) {
        font.setFamilies(WindowFontFamilies);
    } else {
        font.setFamily(*family);
        // The font's own fontconfig rule turns hinting off, but Qt reads only the hint style from fontconfig
        // and would run FreeType's auto-hinter on every glyph.
        if (*family == WindowFontFamilies.first()) font.setHintingPreference(QFont::PreferNoHinting);
    }
    font.setPixelSize(11);
    return font;
}
