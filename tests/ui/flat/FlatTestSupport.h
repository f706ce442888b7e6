// Shared by the flat-control tests: reading what the user would see, and the per-control runners.
#pragma once

#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

namespace FlatTest {

// The widget as drawn on a screen of device pixel ratio 1, after pending work (such as an item view's
// delayed layout) has run, as it has before the event loop shows a frame.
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

}  // namespace FlatTest

int runGroupBoxTests(int argc, char** argv);
int runEditTests(int argc, char** argv);
int runComboBoxTests(int argc, char** argv);
int runButtonTests(int argc, char** argv);
int runListBoxTests(int argc, char** argv);
