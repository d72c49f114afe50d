/*
 * Points HOME and the XDG variables into one temporary folder. A function-local static does it on
 * first use, so the order of static initialisation does not matter: the constant below or an
 * earlier call to testHome() makes the folder, once.
 */
#include "test_home.h"

#include <cstdlib>
#include <memory>

#include "support/temp_dir.h"

namespace verdany::test {
namespace {

struct Home {
    TempDir dir;
    Home() {
        std::filesystem::create_directories(dir / "home");
        setenv("HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
        std::filesystem::create_directories(dir / "runtime");
        // The XDG rules want the runtime folder open to its owner alone, mode 0700.
        std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    }
};

Home& home() {
    static Home made;
    return made;
}

// Made during static initialisation, before any test reads the environment.
const bool madeEarly = (home(), true);

}  // namespace

const std::filesystem::path& testHome() {
    return home().dir.path();
}

}  // namespace verdany::test
