// The window font, in a header of its own so that the start-up benchmark's floor draws with the same one.
#pragma once

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <algorithm>
#include <functional>

// Families that draw Simplified Chinese well at 11 px, on each platform, best first. WenQuanYi Micro Hei
// comes first on Linux: a fifth the size of Noto Sans CJK, with a bold drawn from the same file.
inline const QStringList WindowFontFamilies = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Microsoft YaHei",
                                               "PingFang SC", "SimSun"};

// The family the window is drawn in: the first of WindowFontFamilies that isInstalled; else the first
// installed family that covers Simplified Chinese, as on a Windows without its Chinese fonts but with
// another CJK font, where Qt's own fallback list names only Windows' fonts and would draw empty boxes. Empty
// when nothing covers Chinese. Names starting with '@' are Windows' vertical-writing variants, never wanted.
// isInstalled must know a family by any of its names, as QFontDatabase::hasFamily does: a system lists its
// fonts by their names in its own language (fontconfig in a Chinese locale 文泉驿微米黑 or 文泉驛微米黑, a
// Chinese Windows 微软雅黑 and 宋体), and the list above gives the English ones.
inline QString ChooseWindowFontFamily(const std::function<bool(const QString&)>& isInstalled,
                                      const QStringList& simplifiedChinese) {
    const auto listed = std::find_if(WindowFontFamilies.begin(), WindowFontFamilies.end(), isInstalled);
    if (listed != WindowFontFamilies.end()) return *listed;
    const auto covering = std::find_if(simplifiedChinese.begin(), simplifiedChinese.end(),
                                       [](const QString& name) { return !name.startsWith(u'@'); });
    return covering == simplifiedChinese.end() ? QString() : *covering;
}

// The window font at 11 px. Needs the application object.
inline QFont WindowFont() {
    QFont font;
    // One family rather than the list: for a list Qt asks fontconfig for the fallbacks of each weight used,
    // which costs more than loading the font.
    // Qt's hasFamily on fontconfig, in 6.4 and 6.8 alike, looks up a family's other names before it loads the
    // font database, so its first call would know none of them: load the database first.
    QFontDatabase::families();
    QString family = ChooseWindowFontFamily(QFontDatabase::hasFamily, {});
    if (family.isEmpty()) {
        family = ChooseWindowFontFamily([](const QString&) { return false; },
                                        QFontDatabase::families(QFontDatabase::SimplifiedChinese));
    }
    if (family.isEmpty()) {
        font.setFamilies(WindowFontFamilies);
    } else {
        font.setFamily(family);
        // The font's own fontconfig rule turns hinting off, but Qt reads only the hint style from fontconfig
        // and would run FreeType's auto-hinter on every glyph.
        if (family == WindowFontFamilies.first()) font.setHintingPreference(QFont::PreferNoHinting);
    }
    font.setPixelSize(11);
    return font;
}
