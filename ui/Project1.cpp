// The program's entry: opens the window and runs until it is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "PrepareApplication.h"
#include "Unit1.h"

namespace {

// Qt aborts (and may dump core) when it cannot reach a display; say so plainly and exit instead.
void ReportMissingDisplay(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    // Qt's own words here suggest reinstalling, which does not help when the display cannot be reached.
    const char* variable = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY";
    std::fprintf(stderr, "xingzuo-peidui: cannot open a window: the display %s=%s could not be reached\n",
                 variable, qgetenv(variable).constData());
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
    // The program reads no command line, and Qt would read its own options from it (-reverse, -style,
    // -stylesheet, -platform, ...), so Qt gets the program's name alone. Settings in the environment, such as
    // QT_QPA_PLATFORM and QT_SCALE_FACTOR, still apply.
    char programName[] = "xingzuo-peidui";
    int qtArgc = 1;
    char* qtArgv[] = {argc > 0 ? argv[0] : programName, nullptr};
    const QtMessageHandler previous = qInstallMessageHandler(ReportMissingDisplay);
    QApplication Application(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    PrepareApplication();

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
