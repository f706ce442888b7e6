// The program's entry: opens the window and runs until it is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "Unit1.h"

namespace {

// Qt aborts (and may dump core) when it cannot reach a display; say so plainly and exit instead.
void ReportMissingDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    std::fprintf(stderr, "xingzuo-peidui: cannot open a window: %s\n",
                 qPrintable(message.section('\n', 0, 0)));
    std::_Exit(EXIT_FAILURE);
}

bool HasDisplay() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) {
        std::fputs(
            "xingzuo-peidui: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
            stderr);
        return EXIT_FAILURE;
    }
    const QtMessageHandler previous = qInstallMessageHandler(ReportMissingDisplay);
    QApplication Application(argc, argv);
    qInstallMessageHandler(previous);
    // Lets Wayland compositors and docks match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.example.XingzuoPeidui"));

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
