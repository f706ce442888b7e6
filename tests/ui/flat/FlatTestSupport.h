// Shared by the flat-control tests: reading what the user would see, and the per-control runners.
#pragma once

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <cstdlib>

namespace FlatTest {

// The widget as drawn on its screen, in device pixels, after pending work (such as an item view's delayed
// layout) has run, as it has before the event loop shows a frame.
inline QImage screenshot(QWidget& widget) {
    QCoreApplication::processEvents();
    return widget.grab().toImage();
}

// Moves the pointer to the screen's far corner, where no test window lies, so that a new window does not
// open under a pointer left behind by an earlier case.
inline void parkPointer() {
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
}

inline QColor pixel(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// The sum of the channels' differences.
inline int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Checks that text in `colour` was drawn on `fill` in `area`: some pixel there, inside a stroke, has that
// colour give or take a little (antialiasing blends only the strokes' edges with the fill). Returns what
// went wrong, or nothing.
inline QString checkInk(const QImage& image, const QRect& area, const QColor& fill, const QColor& colour) {
    QColor leastLikeFill = fill;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = pixel(image, x, y);
            if (distance(c, colour) <= 60) return {};
            if (distance(c, fill) > distance(leastLikeFill, fill)) leastLikeFill = c;
        }
    }
    return QStringLiteral("no text in %1 on %2; the pixel least like the fill is %3")
        .arg(colour.name(), fill.name(), leastLikeFill.name());
}

// Desktop colour schemes, as a platform theme hands them to the application: Qt's own light one, a dark one
// (GNOME's dark Adwaita as Qt 6.4 takes it) and a high-contrast one (white on black, cyan marks).
enum Scheme { Light, Dark, HighContrast };

inline QPalette schemePalette(int scheme) {
    QPalette palette;
    switch (scheme) {
        case Dark:
            palette = QPalette(QColor(240, 240, 240), QColor(50, 50, 50), QColor(75, 75, 75),
                               QColor(33, 33, 33), QColor(38, 38, 38), QColor(240, 240, 240),
                               QColor(75, 75, 75), QColor(36, 36, 36), QColor(50, 50, 50));
            palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
            palette.setColor(QPalette::HighlightedText, QColor(240, 240, 240));
            break;
        case HighContrast:
            palette = QPalette(Qt::white, Qt::black, Qt::white, Qt::black, Qt::black, Qt::white, Qt::white,
                               Qt::black, Qt::black);
            palette.setColor(QPalette::Highlight, Qt::cyan);
            palette.setColor(QPalette::HighlightedText, Qt::black);
            break;
        default:
            palette = QPalette(Qt::black, QColor(239, 239, 239), Qt::white, QColor(159, 159, 159),
                               QColor(184, 184, 184), Qt::black, Qt::white, Qt::white, QColor(239, 239, 239));
            palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
            palette.setColor(QPalette::HighlightedText, Qt::white);
            break;
    }
    return palette;
}

inline const char* schemeName(int scheme) {
    return scheme == Dark ? "dark scheme" : scheme == HighContrast ? "high-contrast scheme" : "light scheme";
}

// The application's palette is the scheme's while this lives, as when the desktop's scheme changes.
class SchemeInUse {
public:
    explicit SchemeInUse(int scheme) : before_(QApplication::palette()) {
        QApplication::setPalette(schemePalette(scheme));
    }
    ~SchemeInUse() { QApplication::setPalette(before_); }
    SchemeInUse(const SchemeInUse&) = delete;
    SchemeInUse& operator=(const SchemeInUse&) = delete;

private:
    QPalette before_;
};

}  // namespace FlatTest

int runGroupBoxTests(int argc, char** argv);
int runEditTests(int argc, char** argv);
int runComboBoxTests(int argc, char** argv);
int runButtonTests(int argc, char** argv);
int runListBoxTests(int argc, char** argv);
