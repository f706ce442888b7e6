// Which family the window is drawn in: a listed Chinese UI font where there is one, else any installed
// font that covers Simplified Chinese (a Windows without its Chinese fonts), never a vertical variant.
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

#include "WindowFont.h"

class WindowFontTest : public QObject {
    Q_OBJECT

private slots:
    void choosesTheBestInstalledFamily_data() {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("simplifiedChinese");
        QTest::addColumn<QString>("chosen");

        const QStringList sourceHan = {"Source Han Sans SC"};
        QTest::newRow("Linux with both")
            << QStringList{"DejaVu Sans", "Noto Sans CJK SC", "WenQuanYi Micro Hei"}
            << QStringList{"Noto Sans CJK SC", "WenQuanYi Micro Hei"} << "WenQuanYi Micro Hei";
        QTest::newRow("Windows") << QStringList{"Arial", "SimSun", "Microsoft YaHei"}
                                 << QStringList{"@SimSun", "SimSun", "@Microsoft YaHei", "Microsoft YaHei"}
                                 << "Microsoft YaHei";
        QTest::newRow("listed beats covering") << QStringList{"Source Han Sans SC", "SimSun"}
                                               << QStringList{"Source Han Sans SC", "SimSun"} << "SimSun";
        QTest::newRow("only another CJK font")
            << QStringList{"Tahoma", "Source Han Sans SC"} << sourceHan << "Source Han Sans SC";
        QTest::newRow("vertical variant skipped")
            << QStringList{"Tahoma", "@Droid Sans Fallback", "Droid Sans Fallback"}
            << QStringList{"@Droid Sans Fallback", "Droid Sans Fallback"} << "Droid Sans Fallback";
        QTest::newRow("no Chinese at all") << QStringList{"Tahoma", "Arial"} << QStringList{} << "";
    }
    void choosesTheBestInstalledFamily() {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, simplifiedChinese);
        QFETCH(QString, chosen);
        QCOMPARE(ChooseWindowFontFamily(installed, simplifiedChinese), chosen);
    }

    // On this machine: the font the window gets is really there, at 11 px, and covers Chinese.
    void windowFontIsInstalledAndCoversChinese() {
        const QFont font = WindowFont();
        QCOMPARE(QFontInfo(font).family(), font.family());
        QCOMPARE(QFontInfo(font).pixelSize(), 11);
        QVERIFY(QFontDatabase::writingSystems(font.family()).contains(QFontDatabase::SimplifiedChinese));
    }
};

QTEST_MAIN(WindowFontTest)
#include "WindowFontTest.moc"
