#pragma once

#include <string>

#include <QString>

namespace verdany {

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

// Gives every value above its start value, in the entry point's order.
void setProcessValues();

}  // namespace verdany
