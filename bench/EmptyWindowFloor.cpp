// The start-up floor of any Qt Widgets program: one empty window of the program's client size, at the
// program's place, shown and closed like the program's (a window manager's close request ends it).
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(XZPD_CLIENT_WIDTH, XZPD_CLIENT_HEIGHT);  // the form's, from bench/CMakeLists.txt
    window.move(192, 114);
    window.show();
    return application.exec();
}
