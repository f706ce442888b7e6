// Qt's own texts in the window (the edit fields' menus: Undo, Copy, Paste, ...) in Simplified Chinese, like
// every text of the program's own.
#pragma once

#include <QString>

// Where Qt's translation files are on this system.
QString QtTranslationsFolder();

// Loads Qt's Simplified Chinese translations from `folder` for the whole application, whatever the locale.
// Needs the application object. When they are missing it changes nothing and returns false: the program
// goes on with Qt's texts in English.
bool LoadQtTranslations(const QString& folder = QtTranslationsFolder());
