/*
 * Holds the install action of a downloaded version and decides when to offer it. `ready` stores
 * the action, and `showBannerIfDue` shows the banner unless something holds it back; the answer
 * leads either to `restartNow` or to `later`, which saves a time and a version in the settings. A
 * set `install_` is what marks an update as waiting.
 */
#include "app/updates.h"

#include "base/log.h"
#include "platform/localization.h"
#include "platform/settings.h"

namespace verdany {

Updates::Updates(Services services) : services_(std::move(services)) {}

Updates::~Updates() = default;

UpdateBanner& Updates::banner() {
    // Made on first use, so no banner window exists until one is needed.
    if (!banner_) banner_ = std::make_unique<UpdateBanner>(services_.bannerTiming);
    return *banner_;
}

void Updates::start() {
    log("aggiornamenti: spenti (su Linux Verdany si aggiorna con il gestore dei pacchetti)");
}

void Updates::checkNow() {
    log("aggiornamenti: controllo chiesto dal menu");
    if (install_) {
        // Asking from the menu overrides an earlier postponement, so the saved time is cleared
        // before the check below reads it.
        services_.settings.set(bannerAfterSetting, 0);
        showBannerIfDue();
        return;
    }
    if (services_.tell) {
        services_.tell(localized("Aggiornamenti non disponibili"),
                       localized("Su Linux Verdany si aggiorna con il gestore dei pacchetti del sistema."));
    }
}

void Updates::restartNow() {
    if (!install_) return;
    log("aggiornamenti: installo " + readyVersion_.value_or("?") + " e riavvio");
    if (banner_) banner_->hide();
    // Moved out and cleared before the call, so a second request finds nothing to install and the
    // action runs at most once.
    std::function<void()> install = std::move(install_);
    install_ = nullptr;
    install();
}

void Updates::ready(std::string version, std::function<void()> install) {
    install_ = std::move(install);
    readyVersion_ = version;
    const std::string putOff = services_.settings.get(bannerVersionSetting);
    // A postponement belongs to one version: the same version announced again keeps its waiting
    // time, while a different one clears it and may be offered at once.
    if (putOff != version) services_.settings.set(bannerAfterSetting, 0);
    log("aggiornamenti: Verdany " + version + " scaricata, pronta da installare");
    if (onReadyChanged) onReadyChanged();
    showBannerIfDue();
}

// Safe to call repeatedly: it does nothing without an update, with the banner already on view,
// while the guide runs, or before the saved time. A call held back here is not scheduled again, so
// the banner needs another call to appear.
void Updates::showBannerIfDue() {
    if (!install_) return;
    if (banner_ && banner_->visible()) return;
    if (services_.guideRunning && services_.guideRunning()) return;
    if (services_.clock() < services_.settings.get(bannerAfterSetting)) return;
    banner().show(
        localized("Aggiornamento pronto"),
        localizedFormat(
            "È arrivata Verdany %@. Basta riavviare: pochi secondi, e le piante ripartono da dove sono.",
            {readyVersion_.value_or("")}),
        [this] { restartNow(); }, [this] { later("più tardi (l'avviso torna fra 3 giorni)", laterSeconds); },
        [this] { later("avviso lasciato andare (torna domani)", ignoredSeconds); });
}

void Updates::later(const std::string& reason, double seconds) {
    // Saves the moment from which the banner may return, not a duration: at clock 1000 with 500
    // seconds, calls before 1500 are held back. The version goes with it for the comparison in
    // `ready`.
    services_.settings.set(bannerAfterSetting, services_.clock() + seconds);
    services_.settings.set(bannerVersionSetting, readyVersion_.value_or(""));
    if (banner_) banner_->hide();
    log("aggiornamenti: " + reason);
}

}  // namespace verdany
