#include "app/application_log.h"

#include <cstdio>

#include <QDateTime>

#include "app/app_globals.h"
#include "app/log_file.h"
#include "base/log_text.h"

namespace verdany {

std::string logLine(const QDateTime& when, std::string_view message) {
    return when.toString(logDateFormat).toStdString() + " " + escapeControls(message);
}

void writeApplicationLog(const std::string& message) {
    std::string line = logLine(QDateTime::currentDateTime(), message);
    std::string printed = line + "\n";
    // One write per line, so lines of different threads never mix on the terminal.
    std::fwrite(printed.data(), 1, printed.size(), stdout);
    std::fflush(stdout);
    LogFile& file = LogFile::shared();
    file.write(homeAsTilde(line, file.home()) + "\n");
}

}  // namespace verdany
