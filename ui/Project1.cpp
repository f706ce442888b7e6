// The program's entry: opens the window and runs until it is closed.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "PrepareApplication.h"
#include "Unit1.h"

namespace {

// Qt aborts (and may dump core) when it cannot open a window; say why plainly and exit instead. Before it
// gives up, Qt says for each platform plugin it tried whether the plugin is missing or is there but could
// not start; a plugin that opens windows on a display starts unless the display cannot be reached.
bool platformPluginFailedToStart = false;
QString missingPlatformPlugin;

void ReportNoWindow(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        if (message.startsWith(QLatin1String("Could not find the Qt platform plugin")))
            missingPlatformPlugin = message.section(u'"', 1, 1);
        else if (message.endsWith(QLatin1String("even though it was found.")))
            platformPluginFailedToStart = true;
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return;
    }
    if (platformPluginFailedToStart) {
        // Qt's own words here suggest reinstalling, which does not help when the display cannot be reached.
        const char* variable = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY";
        std::fprintf(stderr, "xingzuo-peidui: cannot open a window: the display %s=%s could not be reached\n",
                     variable, qgetenv(variable).constData());
    } else {
        // Qt's words, which for a missing plugin list those it has, and then what is missing.
        std::fprintf(stderr, "%s\n", qPrintable(message));
        if (missingPlatformPlugin.isEmpty()) {
            std::fputs("xingzuo-peidui: cannot open a window\n", stderr);
        } else {
            std::fprintf(stderr,
                         "xingzuo-peidui: cannot open a window: Qt's platform plugin \"%s\" is missing\n",
                         qPrintable(missingPlatformPlugin));
        }
    }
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
    const QtMessageHandler previous = qInstallMessageHandler(ReportNoWindow);
    QApplication Application(qtArgc, qtArgv);
    qInstallMessageHandler(previous);
    PrepareApplication();

    TForm1 Form1;
    Form1.show();
    return Application.exec();
}
