// Which family the window is drawn in: a listed Chinese UI font where there is one, whatever language the
// system names its fonts in, else any installed font that covers Simplified Chinese (a Windows without its
// Chinese fonts), never a vertical variant.
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringDecoder>
#include <QTest>
#include <QtEndian>

#include "WindowFont.h"

namespace {

// A font database as a system reports it: each entry is one family, its names separated by '|', the name
// the system lists it by first. Like QFontDatabase::hasFamily, it knows a family by any of its names.
bool HasFamily(const QStringList& installed, const QString& name) {
    return std::any_of(installed.begin(), installed.end(),
                       [&](const QString& names) { return names.split(u'|').contains(name); });
}

// The family names, in every language, of the font file Qt draws `font` with, from the file's own name
// table: the system may list the family under any of them.
QStringList FamilyNamesOfDrawnFont(const QFont& font) {
    const QByteArray table = QRawFont::fromFont(font).fontTable("name");
    const auto number = [&](qsizetype at) { return qFromBigEndian<quint16>(table.constData() + at); };
    QStringList names;
    if (table.size() < 6) return names;
    const qsizetype strings = number(4);
    for (qsizetype record = 6; record + 12 <= table.size() && record < 6 + 12 * number(2); record += 12) {
        const quint16 platform = number(record), encoding = number(record + 2), nameId = number(record + 6);
        const QByteArrayView text(table.constData() + strings + number(record + 10), number(record + 8));
        // The family (1) and the typographic family (16), in UTF-16 (Unicode and Windows platforms) or in
        // Mac Roman, which for the Latin names in question reads as Latin-1.
        if ((nameId != 1 && nameId != 16) || strings + number(record + 10) + text.size() > table.size())
            continue;
        QString name;
        if (platform == 0 || platform == 3) {
            name = QStringDecoder(QStringDecoder::Utf16BE).decode(text);
        } else if (platform == 1 && encoding == 0) {
            name = QString::fromLatin1(text);
        }
        if (!name.isEmpty() && !names.contains(name)) names << name;
    }
    return names;
}

}  // namespace

class WindowFontTest : public QObject {
    Q_OBJECT

private slots:
    void choosesTheBestInstalledFamily_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("simplifiedChinese");
        QTest::addColumn<QString>("chosen");
        const struct {
            const char* name;
            QStringList installed, simplifiedChinese;
            QString chosen;
        } rows[] = {
            // Linux: fontconfig lists a family by its name in the locale's language, Simplified Chinese in
            // zh_CN, Traditional in zh_TW and zh_HK, English elsewhere.
            {"Linux with both",
             {"DejaVu Sans", "Noto Sans CJK SC", "WenQuanYi Micro Hei|文泉驛微米黑|文泉驿微米黑"},
             {"Noto Sans CJK SC", "WenQuanYi Micro Hei"},
             "WenQuanYi Micro Hei"},
            {"Linux in zh_CN",
             {"DejaVu Sans", "Noto Sans CJK SC", "文泉驿微米黑|WenQuanYi Micro Hei|文泉驛微米黑"},
             {"Noto Sans CJK SC", "文泉驿微米黑"},
             "WenQuanYi Micro Hei"},
            {"Linux in zh_TW",
             {"DejaVu Sans", "Noto Sans CJK SC", "文泉驛微米黑|WenQuanYi Micro Hei|文泉驿微米黑"},
             {"Noto Sans CJK SC", "文泉驛微米黑"},
             "WenQuanYi Micro Hei"},
            // Windows: an English Windows lists its Chinese fonts by their English names, a Chinese one by
            // their Chinese names.
            {"Windows",
             {"Arial", "SimSun|宋体", "Microsoft YaHei|微软雅黑"},
             {"@SimSun", "SimSun", "@Microsoft YaHei", "Microsoft YaHei"},
             "Microsoft YaHei"},
            {"Chinese Windows",
             {"Arial", "宋体|SimSun", "新宋体|NSimSun", "黑体|SimHei", "等线|DengXian",
              "微软雅黑|Microsoft YaHei"},
             {"@宋体", "宋体", "@新宋体", "新宋体", "@黑体", "黑体", "@等线", "等线", "@微软雅黑",
              "微软雅黑"},
             "Microsoft YaHei"},
            {"Chinese Windows without YaHei",
             {"Arial", "宋体|SimSun", "新宋体|NSimSun", "黑体|SimHei"},
             {"@宋体", "宋体", "@新宋体", "新宋体", "@黑体", "黑体"},
             "SimSun"},
            {"Chinese Windows, only unlisted Chinese fonts",
             {"Arial", "黑体|SimHei", "等线|DengXian"},
             {"@黑体", "黑体", "@等线", "等线"},
             "黑体"},
            {"listed beats covering",
             {"Source Han Sans SC", "SimSun"},
             {"Source Han Sans SC", "SimSun"},
             "SimSun"},
            {"only another CJK font",
             {"Tahoma", "Source Han Sans SC"},
             {"Source Han Sans SC"},
             "Source Han Sans SC"},
            {"vertical variant skipped",
             {"Tahoma", "@Droid Sans Fallback", "Droid Sans Fallback"},
             {"@Droid Sans Fallback", "Droid Sans Fallback"},
             "Droid Sans Fallback"},
            {"no Chinese at all", {"Tahoma", "Arial"}, {}, ""},
        };
        for (const auto& row : rows)
            QTest::newRow(row.name) << row.installed << row.simplifiedChinese << row.chosen;
    }
    void choosesTheBestInstalledFamily() {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, simplifiedChinese);
        QFETCH(QString, chosen);
        const auto hasFamily = [&](const QString& name) { return HasFamily(installed, name); };
        QCOMPARE(ChooseWindowFontFamily(hasFamily, simplifiedChinese), chosen);
    }

    // On this machine: the font the window gets is the best listed one installed, really there, at 11 px,
    // and covers Chinese. Qt reports the family by the name the system lists it by, which in a Chinese locale
    // is not the one asked for, so both must be names of the font drawn.
    void windowFontIsTheBestInstalledAndCoversChinese() {
        const QFont font = WindowFont();
        const qsizetype chosen = WindowFontFamilies.indexOf(font.family());
        for (qsizetype better = 0; better < (chosen < 0 ? WindowFontFamilies.size() : chosen); ++better) {
            QVERIFY2(!QFontDatabase::hasFamily(WindowFontFamilies[better]),
                     qPrintable(QString("%1 is installed, yet the window gets %2")
                                    .arg(WindowFontFamilies[better], font.family())));
        }
        const QFontInfo drawn(font);
        const QStringList drawnNames = FamilyNamesOfDrawnFont(font);
        QVERIFY2(drawnNames.contains(font.family()) && drawnNames.contains(drawn.family()),
                 qPrintable(QString("asked for %1, Qt reports %2, drawn with a font named %3")
                                .arg(font.family(), drawn.family(), drawnNames.join(", "))));
        QCOMPARE(drawn.pixelSize(), 11);
        QVERIFY(QFontDatabase::writingSystems(drawn.family()).contains(QFontDatabase::SimplifiedChinese));
    }
};

QTEST_MAIN(WindowFontTest)
#include "WindowFontTest.moc"
