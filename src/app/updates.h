#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/update_banner.h"
#include "platform/setting.h"

namespace verdany {

class Settings;

// The application's side of software updates: whether they run, the offer of a downloaded update in
// the banner, the user putting it off, and the menu's "Controlla aggiornamenti…". On Linux the system's
// package manager brings new versions, so updates stay off and no feed is read; a downloaded update
// reaches `ready` only from an updater that has one. Main thread.
class Updates {
public:
    // Before this time (seconds since the reference date) the banner is not shown.
    static constexpr Setting<double> bannerAfterSetting{"fumettoAggiornamentoDopo", 0};
    // The ready version that was current when the banner was last put off.
    static constexpr Setting<std::string> bannerVersionSetting{"fumettoAggiornamentoVersione"};
    // How long "Più tardi" and an ignored banner put the offer off.
    static constexpr double laterSeconds = 259200;
    static constexpr double ignoredSeconds = 86400;

    struct Services {
        // Where the time the banner was put off until is kept.
        Settings& settings;
        std::function<double()> clock;
        // Shows a short message with an OK button: the title and the text, both already localized.
        std::function<void(const std::string& title, const std::string& text)> tell;
        // Whether the first-run guide runs; no banner interrupts it.
        std::function<bool()> guideRunning;
        UpdateBanner::Timing bannerTiming = {};
    };
    explicit Updates(Services services);
    ~Updates();
    Updates(const Updates&) = delete;
    Updates& operator=(const Updates&) = delete;

    // At launch, once the menu exists: logs that updates are off.
    void start();
    // The menu's check: shows a ready update's banner at once, otherwise says that updates are off.
    void checkNow();
    // Installs the ready update at once; nothing while none is ready.
    void restartNow();
    // A downloaded update of `version` is waiting; `install` installs it at once and relaunches. A new
    // version is offered at once, one already put off keeps waiting.
    void ready(std::string version, std::function<void()> install);

    const std::optional<std::string>& readyVersion() const { return readyVersion_; }
    bool canInstall() const { return static_cast<bool>(install_); }
    // The banner, made on first use.
    UpdateBanner& banner();

    // An update became ready: the menu shows its row and the icon its dot.
    std::function<void()> onReadyChanged;

private:
    void showBannerIfDue();
    void later(const std::string& reason, double seconds);

    Services services_;
    std::function<void()> install_;
    std::optional<std::string> readyVersion_;
    std::unique_ptr<UpdateBanner> banner_;
};

}  // namespace verdany
