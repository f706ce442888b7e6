#include "PrepareApplication.h"

#include <QApplication>

#include "AppId.h"
#include "QtTranslations.h"
#include "WindowFont.h"

void PrepareApplication() {
    // Lets Wayland compositors and docks match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(AppId));
    // The window font for the whole application, before any control exists, so that each control lays out its
    // text once, in that font. Anything else loads one more font family (for the Chinese prompts, a fallback
    // font too) for a layout that is thrown away: the default font for a control made before the font is set,
    // the application's font for a line edit even inside a window with a font of its own.
    QApplication::setFont(WindowFont());
    LoadQtTranslations();
}
