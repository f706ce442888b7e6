// The window's pictures follow the screen it is on: dragged between screens of different pixel ratios, the
// banner and the start button show the art drawn for the screen's ratio, pixel for pixel. The offscreen
// platform is given two screens side by side (MixedScreens.json): a 1x monitor, and a desktop scaled to
// 200 % (192 dpi, as X11 and Windows report it). A screen whose platform reports the ratio itself, as
// Wayland does, is tested on a real compositor (e2e_desktop): from Qt 6.6 on, a window takes that ratio
// from its platform window, which the offscreen platform keeps at 1.
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "PrepareApplication.h"
#include "Unit1.h"

namespace {

// Opaque pixels of the art's part `part` that the window's picture `shot` does not show exactly, where the
// art's top-left corner lands at `at`.
int DifferingPixels(const QImage& shot, QPoint at, const QImage& art, QRect part) {
    int differing = 0;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            const QRgb expected = art.pixel(x, y);
            if (qAlpha(expected) == 255 && shot.pixel(at + QPoint(x, y)) != expected) ++differing;
        }
    }
    return differing;
}

}  // namespace

class Unit1ScreensTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { PrepareApplication(); }

    void picturesFollowTheScreen() {
        const struct {
            const char* step;
            const char* screen;
            int ratio;
        } steps[] = {
            {"opened on the monitor", "Monitor", 1},
            {"dragged onto the scaled desktop", "Scaled", 2},
            {"dragged back onto the monitor", "Monitor", 1},
            {"dragged onto the scaled desktop again", "Scaled", 2},
        };
        TForm1 form;
        for (const auto& step : steps) {
            const auto screens = QGuiApplication::screens();
            const auto screen = std::find_if(screens.begin(), screens.end(),
                                             [&](QScreen* s) { return s->name() == step.screen; });
            QVERIFY2(screen != screens.end(),
                     "no such screen: is the offscreen platform given MixedScreens.json?");
            // Where the window opens on its screen, as a drag leaves it.
            form.move((*screen)->geometry().topLeft() + QPoint(192, 114));
            if (!form.isVisible()) {
                form.show();
                QVERIFY(QTest::qWaitForWindowExposed(&form));
            }
            QTRY_COMPARE(form.screen()->name(), QString::fromLatin1(step.screen));
            // A desktop keeps a dragged window's size in its own units, as Qt 6.4's offscreen platform does;
            // Qt 6.8's keeps its size in pixels, which would halve the window on the scaled desktop.
            form.resize(457, 446);
            QCOMPARE(form.devicePixelRatioF(), step.ratio);

            const int r = step.ratio;
            const QString suffix = r == 2 ? "@2x" : "";
            const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(shot.size(), QSize(457, 446) * r);
            const QImage banner =
                QImage(":/pictures/banner" + suffix + ".png").convertToFormat(QImage::Format_ARGB32);
            const QImage button =
                QImage(":/pictures/button" + suffix + ".png").convertToFormat(QImage::Format_ARGB32);
            // The banner from the window's top-left corner at x 120, clipped by its frame after 217 columns;
            // the button's picture centred on the button 16 columns left of its edge and 2 rows below, and
            // compared inside the button's one-pixel frame.
            const int bannerDiffering =
                DifferingPixels(shot, QPoint(120, 0) * r, banner, QRect(0, 0, 217 * r, 29 * r));
            const int buttonDiffering =
                DifferingPixels(shot, QPoint(104, 394) * r, button, QRect(17 * r, r, 199 * r, 44 * r));
            QVERIFY2(
                bannerDiffering == 0 && buttonDiffering == 0,
                qPrintable(QString("%1: pixels unlike the art for %2x: %3 of the banner, %4 of the button")
                               .arg(step.step)
                               .arg(r)
                               .arg(bannerDiffering)
                               .arg(buttonDiffering)));
        }
    }
};

QTEST_MAIN(Unit1ScreensTest)
#include "Unit1ScreensTest.moc"
