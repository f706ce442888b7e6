// The start-up floor of any Qt Widgets program that shows Chinese: the empty window plus one label with
// the first welcome row, in the font the program's window uses.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "PairingTexts.h"
#include "WindowFont.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(XZPD_CLIENT_WIDTH, XZPD_CLIENT_HEIGHT);  // the form's, from bench/CMakeLists.txt
    window.move(192, 114);
    window.setFont(WindowFont());
    const std::string_view line = WelcomeLines[0];
    QLabel label(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())), &window);
    label.move(10, 225);
    window.show();
    return application.exec();
}
