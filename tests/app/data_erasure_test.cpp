// Erasing all data: which folders count as the application's own, that nothing outside them is ever
// deleted, that the login entry goes, and that the log takes no line once its folder is to go.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/data_erasure.h"
#include "app/log_file.h"
#include "base/log.h"
#include "platform/settings.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

// The parent folders come first because an output stream opens no file in a folder that does not
// exist. An empty `text` still leaves an empty file, which is how the `.aperta` files are made.
void write(const fs::path& file, const std::string& text = "x") {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A file that cannot be opened gives an empty string and no error, so a test that needs the
// content has to check for emptiness itself.
std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every path under `root`, links as links.
std::set<std::string> listing(const fs::path& root) {
    // A set, so that two listings compare equal whatever order the file system returns its entries
    // in.
    std::set<std::string> paths;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
        paths.insert(fs::relative(it->path(), root).string());
    return paths;
}

// A home with the application's four folders filled, a login entry, and things of the user's own
// beside them and outside it.
class DataErasureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each line is kept in memory and also written to the log file, so a test can tell what
        // still reached the sink from what reached the disk.
        setLogSink([this](const std::string& line) {
            lines.push_back(line);
            logFile.write(line + "\n");
        });
        // The store carries both `.aperta` and `indice.json`; a folder with the right name and
        // neither of them is refused in the cases further down.
        write(home / ".local/share/Verdany/.aperta", "");
        write(home / ".local/share/Verdany/indice.json", "{}");
        write(home / ".local/share/Verdany/p-1/pianta.json");
        write(home / ".local/share/altro/suo.txt");
        write(home / ".config/Verdany/impostazioni.json", "{\"speed\": 3}");
        write(home / ".config/altro.conf");
        write(home / ".cache/Verdany/miniature.bin");
        write(home / ".cache/fontconfig/cache");
        write(home / ".local/state/Verdany/verdany.1.log", "vecchio\n");
        write(home / "Documenti/lettera.txt");
        // A second folder that looks like a complete store, outside the home. The refusal cases
        // point at it directly and through a link.
        write(dir / "fuori/Verdany/.aperta", "");
        write(dir / "fuori/Verdany/indice.json", "{}");
        write(dir / "fuori/prezioso.txt");
        // A link inside the store to something of the user's, which goes as a link only.
        fs::create_symlink(home / "Documenti", home / ".local/share/Verdany/p-1/documenti");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before its mode changes.
        std::ofstream(program) << "#!/bin/sh\n";
        ::chmod(program.c_str(), 0755);
        ASSERT_TRUE(LoginItem::set(true, places().login));
        // Drops whatever was logged during the setup, so that `lines.front()` and the line counts
        // in the tests speak of the erasure alone.
        lines.clear();
    }
    // The sink captures `this`, so it has to go before the members it writes to are destroyed.
    void TearDown() override { setLogSink({}); }

    // `store` and `standardStore` are the same here, so a store counts as standing where it
    // belongs unless a test sets the two apart.
    DataErasure::Places places(const fs::path& store) const {
        return {.store = store,
                .standardStore = store,
                .settings = home / ".config/Verdany",
                .cache = home / ".cache/Verdany",
                .logs = home / ".local/state/Verdany",
                .home = home,
                .appFolder = "Verdany",
                .login = {.program = program, .entry = home / ".config/autostart/verdany.desktop"}};
    }
    DataErasure::Places places() const { return places(home / ".local/share/Verdany"); }

    // Removes only inside the test's folder, and notes everything it is asked to remove.
    DataErasure::Services services() {
        // The folder is noted before the check, so `removed` also holds requests that are then
        // refused.
        return {.settings = settings, .log = logFile, .remove = [this](const fs::path& folder) {
                    removed.push_back(folder);
                    // Compares whole path components, not characters: with a test folder /tmp/t,
                    // /tmp/t/home passes because `at` reaches the end, while /tmp/t2 and / stop
                    // earlier and are refused. The four-iterator form stops at the shorter path.
                    const auto [at, _] =
                        std::mismatch(dir.path().begin(), dir.path().end(), folder.begin(), folder.end());
                    // The test folder itself is refused as well, since only things below it may
                    // go.
                    if (at != dir.path().end() || folder == dir.path()) {
                        ADD_FAILURE() << "asked to remove " << folder << " outside the test's folder";
                        // An error is returned in place of a deletion, so a wrong request fails
                        // the test without costing any real file.
                        return std::make_error_code(std::errc::permission_denied);
                    }
                    return DataErasure::removeAll(folder);
                }};
    }

    // `dir` stands first because the members below build their paths from it; it is also destroyed
    // last, after the settings and the log that have their files in it.
    test::TempDir dir;
    fs::path home = dir / "home";
    fs::path program = dir / "verdany";
    Settings settings{home / ".config/Verdany/impostazioni.json"};
    LogFile logFile{home / ".local/state/Verdany", home.string()};
    std::vector<std::string> lines;
    std::vector<fs::path> removed;
};

TEST_F(DataErasureTest, TheApplicationsOwnFoldersGoAndNothingElse) {
    // Taken before the run, so the expectation is the real tree minus the application's own paths,
    // not a list kept by hand.
    const std::set<std::string> before = listing(dir.path());
    ASSERT_TRUE(DataErasure::run(places(), services()));

    std::set<std::string> expected;
    for (const std::string& path : before) {
        // The prefixes have no trailing slash, so they match the folder itself as well as its
        // content. Shared parents such as home/.config/autostart match none of them and must
        // survive.
        const bool own =
            path.starts_with("home/.local/share/Verdany") || path.starts_with("home/.config/Verdany") ||
            path.starts_with("home/.cache/Verdany") || path.starts_with("home/.local/state/Verdany") ||
            path.starts_with("home/.config/autostart/verdany.desktop");
        if (!own) expected.insert(path);
    }
    EXPECT_EQ(listing(dir.path()), expected);
    EXPECT_TRUE(fs::exists(home / "Documenti/lettera.txt")) << "the link in the store was not followed";
    EXPECT_FALSE(LoginItem::on(places().login));
    // Order and count both matter: the store goes first and the log folder last, so the log can
    // record the earlier steps. The login entry does not pass through this hook.
    EXPECT_EQ(removed, (std::vector<fs::path>{home / ".local/share/Verdany", home / ".config/Verdany",
                                              home / ".cache/Verdany", home / ".local/state/Verdany"}));

    // Nothing that comes after makes a folder again: not the settings, not the log.
    settings.set(Setting<int64_t>{"speed", 1}, 5);
    // Flushed before the folders are checked, so that a write still pending would show as a folder
    // made again.
    settings.flush();
    log("una riga dopo");
    logFile.flush();
    EXPECT_FALSE(fs::exists(home / ".config/Verdany"));
    EXPECT_FALSE(fs::exists(home / ".local/state/Verdany"));
    EXPECT_EQ(lines.front(), "elimina tutti i dati: cartella delle piante cancellata");
    // The sink outlives the log file: a line logged after the erasure still arrives here although
    // nothing reaches the disk.
    EXPECT_EQ(lines.back(), "una riga dopo");
}

TEST_F(DataErasureTest, TheLogsLastLineIsWrittenAndFlushedBeforeItsFolderGoes) {
    std::string lastLine;
    // Reads the log file as it stands when its folder is to go.
    DataErasure::Services watched = services();
    // The capture copies the original function before the assignment replaces it. Calling
    // `watched.remove` from inside would make the lambda call itself without end.
    watched.remove = [&, remove = watched.remove](const fs::path& folder) {
        // Has to happen before the call below, which deletes the file being read.
        if (folder == home / ".local/state/Verdany") lastLine = read(folder / "verdany.log");
        return remove(folder);
    };
    ASSERT_TRUE(DataErasure::run(places(), watched));
    ASSERT_FALSE(lastLine.empty());
    // Without its final newline the text ends in the last line, which then starts after the last
    // newline left: "a\nb\n" becomes "a\nb" and gives "b". With a single line `rfind` gives npos,
    // npos + 1 wraps to 0, and the whole text is kept.
    lastLine.pop_back();
    lastLine = lastLine.substr(lastLine.rfind('\n') + 1);
    EXPECT_EQ(lastLine,
              "elimina tutti i dati: chiudo il registro e cancello la sua cartella; da qui solo sull'uscita "
              "standard");
    // The lines after it reach the sink (standard output, in the application) and no file.
    const auto at = std::find(lines.begin(), lines.end(), lastLine);
    // Has to stop the test here, because `at + 1` is not valid when the line was not found.
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(std::vector<std::string>(at + 1, lines.end()),
              (std::vector<std::string>{"elimina tutti i dati: cartella del registro cancellata",
                                        "avvio al login: spento", "elimina tutti i dati: fatto"}));
}

TEST_F(DataErasureTest, AFolderThatIsNotPlainlyTheStoreDeletesNothing) {
    // The right name, but an empty folder.
    fs::create_directories(home / ".local/share/vuota/Verdany");
    fs::create_directories(home / ".local/share/collegata-su");
    // The link has the right name and its target has both files, so what sets this case apart is
    // that the folder is a link.
    fs::create_symlink(dir / "fuori/Verdany", home / ".local/share/collegata-su/Verdany");
    // A folder with the application's name and an `.aperta`, but with a home inside it that would
    // be deleted along with it.
    fs::create_directories(dir / "Verdany/home");
    write(dir / "Verdany/.aperta", "");
    const struct {
        const char* name;
        DataErasure::Places places;
    } cases[] = {
        {"the root", places("/")},
        {"the home folder",
         [&] {
             // `appFolder` is set to the home's own name, so the name matches and cannot be the
             // reason for the refusal.
             DataErasure::Places p = places(home);
             p.appFolder = "home";
             return p;
         }()},
        {"a folder that holds the home folder",
         [&] {
             DataErasure::Places p = places(dir / "Verdany");
             p.home = dir / "Verdany/home";
             return p;
         }()},
        {"a folder without the lock file or the index", places(home / ".local/share/vuota/Verdany")},
        {"a folder of another name", places(home / ".local/share/altro")},
        {"a symbolic link to a store elsewhere", places(home / ".local/share/collegata-su/Verdany")},
        {"a store elsewhere than where it belongs",
         [&] {
             // Name and content are those of a store; only `standardStore`, set apart on the next
             // line, says that it stands in the wrong place.
             DataErasure::Places p = places(dir / "fuori/Verdany");
             p.standardStore = home / ".local/share/Verdany";
             return p;
         }()},
    };
    // The cases share one tree, which works because each of them has to leave it as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<std::string> before = listing(dir.path());
        lines.clear();
        removed.clear();
        EXPECT_FALSE(DataErasure::run(c.places, services()));
        EXPECT_EQ(listing(dir.path()), before) << "nothing deleted";
        EXPECT_TRUE(removed.empty());
        // Stops the test on a wrong count, since `lines[1]` would otherwise read past the end.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1], "elimina tutti i dati: cartella non riconosciuta, niente cancellato");
        EXPECT_TRUE(LoginItem::on(c.places.login)) << "the login entry stays too";
    }
    // The settings and the log were left writing.
    settings.set(Setting<int64_t>{"speed", 1}, 4);
    // The file began with a speed of 3, so finding 4 shows that this write reached the disk after
    // all the refusals.
    settings.flush();
    EXPECT_NE(read(home / ".config/Verdany/impostazioni.json").find("\"speed\": 4"), std::string::npos);
}

TEST(DataErasurePlaces, TheStoreBelongsUnderTheDataHomeOfNow) {
    test::TempDir dir;
    // The text is copied at once because `setenv` may invalidate the pointer from `getenv`.
    // Afterwards `before` only tells whether the variable was set.
    const char* before = std::getenv("XDG_DATA_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", (dir / "altrove").c_str(), 1);
    const DataErasure::Places places = DataErasure::Places::standard(dir / "altrove" / "Verdany");
    EXPECT_EQ(places.standardStore, dir / "altrove" / "Verdany") << "a custom XDG_DATA_HOME counts";
    EXPECT_EQ(places.appFolder, "Verdany");
    // An unset variable is removed again and not left as an empty string, so later tests in this
    // process find the environment as it was.
    if (before) {
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
}  // namespace verdany
