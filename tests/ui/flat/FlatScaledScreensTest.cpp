// The flat controls on screens scaled by a fraction, as Windows at 120 or 144 dpi and desktops set to 125 %
// or 150 % give them: every frame and raised or sunken edge lies on the control's outermost device pixels,
// and the button's glyph shows, on each device pixel, the picture's pixel under that pixel's centre. The
// offscreen platform is given one screen for each scale (ScaledScreens.json).
#include <QScreen>
#include <QTest>
#include <cmath>
#include <memory>

#include "FlatTestSupport.h"
#include "TFlatButton.h"
#include "TFlatComboBox.h"
#include "TFlatEdit.h"
#include "TFlatGroupBox.h"
#include "TFlatListBox.h"

using FlatTest::pixel;

namespace {

enum Control { Edit, ComboBox, GroupBox, ListBox, ButtonAtRest, ButtonHeldDown };

const char* controlName(int control) {
    switch (control) {
        case Edit:
            return "edit";
        case ComboBox:
            return "combo box";
        case GroupBox:
            return "group box";
        case ListBox:
            return "list box";
        case ButtonAtRest:
            return "button at rest";
        default:
            return "button held down";
    }
}

const QList<qreal> Scales{1.0, 1.25, 1.5, 1.75, 2.0};

QScreen* screenAt(qreal scale) {
    for (QScreen* screen : QGuiApplication::screens())
        if (qFuzzyCompare(screen->devicePixelRatio(), scale)) return screen;
    return nullptr;
}

// A window of its own on the screen of that scale, open.
std::unique_ptr<QWidget> openWindowAt(qreal scale) {
    QScreen* screen = screenAt(scale);
    if (!screen) return nullptr;
    auto window = std::make_unique<QWidget>();
    window->setScreen(screen);
    window->setGeometry(QRect(screen->geometry().topLeft() + QPoint(40, 40), QSize(500, 240)));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || window->devicePixelRatio() != scale) return nullptr;
    return window;
}

// The control as the window has it (its size there), with a fill and a frame colour of its own.
QWidget* makeControl(int control, QWidget& window) {
    switch (control) {
        case Edit: {
            auto* edit = new TFlatEdit(&window);
            edit->resize(169, 19);
            edit->setColorFlat(clYellow);
            edit->setColorBorder(clPurple);
            return edit;
        }
        case ComboBox: {
            auto* combo = new TFlatComboBox(&window);
            combo->resize(169, 21);
            combo->setColor(clYellow);
            combo->setColorBorder(clPurple);
            return combo;
        }
        case GroupBox: {
            auto* box = new TFlatGroupBox(&window);
            box->resize(217, 185);
            box->setColor(clMoneyGreen);
            box->setColorBorder(clPurple);
            return box;
        }
        case ListBox: {
            auto* list = new TFlatListBox(&window);
            list->resize(441, 156);
            list->setColor(clMoneyGreen);
            list->setColorBorder(clPurple);
            return list;
        }
        default: {
            auto* button = new TFlatButton(&window);
            button->resize(201, 49);
            button->setColor(clTeal);
            button->setColorBorder(clPurple);
            button->setDown(control == ButtonHeldDown);
            return button;
        }
    }
}

// One side of a frame in a picture of the control: where it starts, which way it runs, which way is inward
// and its colour.
struct Side {
    const char* name;
    QPoint start;
    QPoint along;
    QPoint inward;
    QColor color;
};

// Checks that the side has its colour all along the control's outermost device pixels (but for the corners,
// where a raised or sunken edge changes colour) and, at its middle, no thicker than `thickness` device
// pixels. Returns what went wrong, or nothing.
QString checkSide(const QImage& image, const Side& side, int thickness) {
    const int length = side.along.x() ? image.width() : image.height();
    for (int i = thickness; i < length - thickness; ++i) {
        const QPoint at = side.start + i * side.along;
        if (pixel(image, at.x(), at.y()) != side.color)
            return QStringLiteral("the %1 side's outermost device pixel (%2, %3) is %4, not %5")
                .arg(side.name)
                .arg(at.x())
                .arg(at.y())
                .arg(pixel(image, at.x(), at.y()).name(), side.color.name());
    }
    const QPoint inside = side.start + length / 2 * side.along + thickness * side.inward;
    if (pixel(image, inside.x(), inside.y()) == side.color)
        return QStringLiteral("the %1 side is more than %2 device pixels thick")
            .arg(side.name)
            .arg(thickness);
    return {};
}

// Each pixel of the picture its own colour: its column in red and blue, its row in green.
QColor pictureColor(int x, int y) {
    return QColor(x % 256, y, 128 + x / 256);
}

int pictureColumn(const QColor& color) {
    return color.red() + 256 * (color.blue() - 128);
}

// Whether `place`, in the picture's pixels, lies on the line between two of them, give or take a hundredth.
bool onPixelLine(qreal place) {
    return std::abs(place - std::round(place)) < 0.01;
}

// A 235×46 glyph (in logical pixels) made as the window makes its pictures for a screen of that scale.
QPixmap makeGlyph(qreal scale) {
    QImage image(QSize(235, 46) * scale, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) image.setPixelColor(x, y, pictureColor(x, y));
    image.setDevicePixelRatio(scale);
    return QPixmap::fromImage(image);
}

}  // namespace

class FlatScaledScreensTest : public QObject {
    Q_OBJECT

private slots:
    void framesReachTheEdges_data();
    void framesReachTheEdges();
    void glyphShowsThePicturePixelUnderEachPixel_data();
    void glyphShowsThePicturePixelUnderEachPixel();
};

void FlatScaledScreensTest::framesReachTheEdges_data() {
    QTest::addColumn<int>("control");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QColor>("topAndLeft");
    QTest::addColumn<QColor>("bottomAndRight");

    for (int control : {Edit, ComboBox, GroupBox, ListBox, ButtonAtRest, ButtonHeldDown}) {
        // Held down, the button's edge is sunken: its shadow colour above and on the left, its highlight
        // below and on the right.
        const QColor topAndLeft = control == ButtonHeldDown ? clBlack : clPurple;
        const QColor bottomAndRight = control == ButtonHeldDown ? clWhite : clPurple;
        for (qreal scale : Scales)
            QTest::addRow("%s at %d %%", controlName(control), qRound(scale * 100))
                << control << scale << topAndLeft << bottomAndRight;
    }
}

void FlatScaledScreensTest::framesReachTheEdges() {
    QFETCH(int, control);
    QFETCH(qreal, scale);
    QFETCH(QColor, topAndLeft);
    QFETCH(QColor, bottomAndRight);

    const std::unique_ptr<QWidget> window = openWindowAt(scale);
    QVERIFY2(window,
             "no window on a screen of this scale: is the offscreen platform given ScaledScreens.json?");
    QWidget* widget = makeControl(control, *window);
    widget->show();
    // One logical pixel, to the nearest device pixel (a half up).
    const int thickness = qRound(scale);
    // Four sizes in a row, so that the control's size in device pixels ends in every fraction (a quarter, a
    // half, three quarters) that this scale gives.
    const QSize size = widget->size();
    for (int grow = 0; grow < 4; ++grow) {
        widget->resize(size + QSize(grow, grow));
        const QImage image = FlatTest::screenshot(*widget);
        const int right = image.width() - 1, bottom = image.height() - 1;
        const Side sides[] = {{"top", {0, 0}, {1, 0}, {0, 1}, topAndLeft},
                              {"left", {0, 0}, {0, 1}, {1, 0}, topAndLeft},
                              {"bottom", {0, bottom}, {1, 0}, {0, -1}, bottomAndRight},
                              {"right", {right, 0}, {0, 1}, {-1, 0}, bottomAndRight}};
        for (const Side& side : sides) {
            const QString fault = checkSide(image, side, thickness);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("%1×%2 (%3×%4 device pixels): %5")
                                                     .arg(widget->width())
                                                     .arg(widget->height())
                                                     .arg(image.width())
                                                     .arg(image.height())
                                                     .arg(fault)));
        }
    }
}

void FlatScaledScreensTest::glyphShowsThePicturePixelUnderEachPixel_data() {
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("held");

    QTest::newRow("at rest at 125 %") << 1.25 << false;
    QTest::newRow("held down at 125 %") << 1.25 << true;
    QTest::newRow("at rest at 150 %") << 1.5 << false;
    QTest::newRow("held down at 150 %") << 1.5 << true;
}

void FlatScaledScreensTest::glyphShowsThePicturePixelUnderEachPixel() {
    QFETCH(qreal, scale);
    QFETCH(bool, held);

    const std::unique_ptr<QWidget> window = openWindowAt(scale);
    QVERIFY2(window,
             "no window on a screen of this scale: is the offscreen platform given ScaledScreens.json?");
    auto* button = static_cast<TFlatButton*>(makeControl(held ? ButtonHeldDown : ButtonAtRest, *window));
    const QPixmap glyph = makeGlyph(scale);
    button->setGlyph(glyph);
    button->show();
    const QImage image = FlatTest::screenshot(*button);

    // Where the glyph lies, in device pixels: centred as in a classic button, (201 - 235 + 1) / 2 = -16 and
    // (49 - 46 + 1) / 2 = 2, and held down one logical pixel further right and down.
    const QPointF origin = QPointF(held ? -15 : -16, held ? 3 : 2) * scale;
    const QSizeF size = QSizeF(235, 46) * scale;
    int columnsChecked = 0, rowsChecked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The picture's pixel under the device pixel's centre. A centre on the line between two of the
            // picture's columns (or rows) may show either, and one on the picture's outline the picture or
            // not.
            const qreal column = (x + 0.5 - origin.x()) * glyph.width() / size.width();
            const qreal row = (y + 0.5 - origin.y()) * glyph.height() / size.height();
            if (column < 0.01 || row < 0.01 || column > glyph.width() - 0.01 || row > glyph.height() - 0.01)
                continue;
            const QColor shown = pixel(image, x, y);
            if (!onPixelLine(column)) {
                QVERIFY2(
                    pictureColumn(shown) == int(column),
                    qPrintable(QStringLiteral("device pixel (%1, %2) shows the picture's column %3, not %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(pictureColumn(shown))
                                   .arg(int(column))));
                ++columnsChecked;
            }
            if (!onPixelLine(row)) {
                QVERIFY2(shown.green() == int(row),
                         qPrintable(QStringLiteral("device pixel (%1, %2) shows the picture's row %3, not %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(shown.green())
                                        .arg(int(row))));
                ++rowsChecked;
            }
        }
    }
    // The glyph covers most of the button, and its pixels were checked there (held down at 150 %, where every
    // centre lies on the line between two of the picture's rows, in columns only).
    QVERIFY(columnsChecked + rowsChecked > image.width() * image.height() / 2);
}

QTEST_MAIN(FlatScaledScreensTest)
#include "FlatScaledScreensTest.moc"
