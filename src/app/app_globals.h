#pragma once

#include <string>

#include <QString>

class QApplication;

namespace verdany {

class AppDelegate;

// Process-wide values, given their values once by the entry point before the delegate exists.

// Time stamp of every log line, in Qt's date pattern syntax (local time).
extern QString logDateFormat;
// Clock time in the status text of the desktop-icon reading.
extern QString clockFormat;
// Development build: species still being tested are offered too.
extern bool sviluppo;
// Name of the application's folder among the user's data, state and settings folders.
extern std::string appFolder;
// The short version shown in the log's start line, the about panel and the support information.
extern std::string appVersion;
// The folder of bark pictures, leaf sprites and their anchors; empty when the resources lack it.
extern std::string textureDir;

// Window levels keep macOS's numbers: above 0 floats over ordinary windows, below 0 stays under them.
constexpr int desktopIconLevel = -1;
extern int treeLevel;     // plant windows, fallen flowers and empty pots: just below the desktop icons
extern int editLevel;     // the garden window while something is dragged
extern int paletteLevel;  // palette, panels, bubbles and the debug panel

// Lowest base height in points of a plant or pot above the screen bottom.
extern double lowestBase;
// Side in points of a light-field cell before scaling.
extern double lightCell;

extern QApplication* app;
extern AppDelegate* delegate;

// Gives every value above except `app` and `delegate` its start value, in the entry point's order.
void setProcessValues();

}  // namespace verdany
