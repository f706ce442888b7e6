// What the program sets up in Qt before it makes its window; the window's tests set up the same.
#pragma once

// Names the program to the desktop, gives the whole application the window font and loads Qt's own texts in
// Simplified Chinese. Needs the application object and comes before the window.
void PrepareApplication();
