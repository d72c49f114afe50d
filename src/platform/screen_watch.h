#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

namespace verdany {

// Watches what stops and restarts the screen's time on Linux: logind's PrepareForSleep on the system bus
// (sleep and wake), the screen saver's ActiveChanged on the session bus, and Qt's screens coming, going
// or changing. Signals are taken only from the services' own bus names. Handlers run on the main thread.
class ScreenWatch : public QObject {
    Q_OBJECT

public:
    // An absent value is unchanged.
    using ScreenHandler = std::function<void(std::optional<bool> asleep, std::optional<bool> saver)>;

    ScreenWatch(ScreenHandler screen, std::function<void()> screensChanged);
    ~ScreenWatch() override;

    // One line per source that could not be watched (no bus, a refused subscription).
    const std::vector<std::string>& problems() const { return problems_; }

public Q_SLOTS:
    // The system goes to sleep (true) or has woken (false).
    void prepareForSleep(bool start);
    // The screen saver started (true) or ended (false).
    void screenSaverActive(bool active);

private:
    void watchScreens();

    ScreenHandler screen_;
    std::function<void()> screensChanged_;
    std::vector<std::string> problems_;
};

}  // namespace verdany
