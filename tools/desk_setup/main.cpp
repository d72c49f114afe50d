// Sets up the desktop of a store through the application's own objects, as planting and putting down
// pots would: the application starts offscreen on the store of the XDG folders, adds each plant of a
// species at its place, puts each empty pot down, and quits, which saves. For real runs that need given
// plants and pots in given places.
//
//     verdany_desk_setup [plant <species id> <x> <y>]... [pot <pot kind id> <x> <y>]...

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>

#include "app/app_delegate.h"
#include "app/app_delegate_access.h"
#include "app/app_globals.h"
#include "app/application_log.h"
#include "app/texture_folder.h"
#include "base/log.h"
#include "core/species.h"
#include "platform/settings.h"
#include "platform/xdg_folders.h"
#include "pots/pot_kind.h"

namespace {

int usage(const char* program) {
    std::fprintf(stderr, "uso: %s [plant <specie> <x> <y>]... [pot <vaso> <x> <y>]...\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace verdany;
    setLogSink(writeApplicationLog);
    setProcessValues();
    if (!textureDir.empty()) useTextureFolder(textureDir);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    application.setQuitOnLastWindowClosed(false);
    Settings settings(XdgFolders::configHome() / appFolder / "impostazioni.json");

    AppDelegate::Effects effects = AppDelegate::Effects::standard();
    effects.terminate = [] {};
    AppDelegate delegate(settings, std::move(effects));
    const AppDelegateAccess owned(delegate);
    delegate.applicationDidFinishLaunching();
    if (!delegate.plantsLoaded()) {
        std::fprintf(stderr, "le piante non si caricano: vedi il registro\n");
        return 1;
    }
    for (int i = 1; i < argc; i += 4) {
        if (i + 3 >= argc) return usage(argv[0]);
        const std::string what = argv[i];
        const Point at{std::atof(argv[i + 2]), std::atof(argv[i + 3])};
        if (what == "plant") {
            const std::optional<Species> species = Species::preset(argv[i + 1]);
            if (!species) {
                std::fprintf(stderr, "specie sconosciuta: %s\n", argv[i + 1]);
                return 2;
            }
            if (!owned.loader.addPlant(*species, at, PotKind::standard(), std::nullopt)) return 1;
        } else if (what == "pot") {
            const std::optional<PotKind> kind = PotKind::find(std::string(argv[i + 1]));
            if (!kind) {
                std::fprintf(stderr, "vaso sconosciuto: %s\n", argv[i + 1]);
                return 2;
            }
            owned.desk.putEmptyPot(*kind, at);
            owned.saver.saveIndex();
        } else {
            return usage(argv[0]);
        }
    }
    // Every first scene is installed before the quit saves.
    while (owned.jobs.count() > 0) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    delegate.applicationWillTerminate();
    return 0;
}
