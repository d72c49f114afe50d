/*
 * Checks the way from desktop entries to a share menu. DesktopApps parses entry files, finds those
 * that fit a MIME type and turns an Exec line into arguments; ShareSheet builds a menu from such
 * applications plus copy and reveal items. The menu tests pass in their own application finder and
 * callbacks, so the result does not depend on what is installed, but they do use the real Qt
 * clipboard.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "platform/desktop_apps.h"
#include "platform/share_sheet.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;

TEST(DesktopApps, AnEntryCountsOnlyWhenItIsAShownApplicationForTheType) {
    // The action group at the end has its own Name and Exec. The expected results show that these
    // must not replace the ones of the main group.
    const std::string player =
        "[Desktop Entry]\nType=Application\nName=Lettore\nExec=lettore --play %U\nMimeType=video/mp4;video/"
        "quicktime;\n\n[Desktop Action nuova]\nName=Altro\nExec=altro\n";
    struct Case {
        const char* name;
        std::string text;
        std::string type;
        std::optional<DesktopApp> app;
    };
    // For the hidden case, 16 is the length of "[Desktop Entry]" with its line end, so Hidden=true
    // lands as the first key inside that group. The last case has every needed key, but under the
    // wrong group.
    const Case cases[] = {
        {"a player for mp4", player, "video/mp4",
         DesktopApp{"lettore.desktop", "Lettore", "lettore --play %U"}},
        {"a player for mov", player, "video/quicktime",
         DesktopApp{"lettore.desktop", "Lettore", "lettore --play %U"}},
        {"not for pictures", player, "image/png", std::nullopt},
        {"hidden", player.substr(0, 16) + "Hidden=true\n" + player.substr(16), "video/mp4", std::nullopt},
        {"no display",
         "[Desktop Entry]\nType=Application\nName=X\nExec=x\nNoDisplay=true\nMimeType=image/png;",
         "image/png", std::nullopt},
        {"a link", "[Desktop Entry]\nType=Link\nName=X\nURL=http://x\nMimeType=image/png;", "image/png",
         std::nullopt},
        {"keys of another group", "[Desktop Action a]\nType=Application\nName=X\nExec=x\nMimeType=image/png;",
         "image/png", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopApps::parse(c.text, "lettore.desktop", c.type), c.app) << c.name;
}

TEST(DesktopApps, TheFileTakesThePlaceOfItsFieldCode) {
    const fs::path file = "/home/u/Video/Felce 1.mp4";
    struct Case {
        std::string exec;
        std::vector<std::string> arguments;
    };
    // %U becomes an escaped file URL, while %f and %F become the plain path, kept as one argument
    // despite its blank. %i and %c are dropped and %% becomes a single percent sign. Quotes hold a
    // program path with a blank together, and a line without a file code gets the path at the end.
    const Case cases[] = {
        {"vlc --started-from-file %U", {"vlc", "--started-from-file", "file:///home/u/Video/Felce%201.mp4"}},
        {"eog %f", {"eog", "/home/u/Video/Felce 1.mp4"}},
        {"gimp-2.10 %F %i %c", {"gimp-2.10", "/home/u/Video/Felce 1.mp4"}},
        {"\"/opt/my app/run\" --name 100%%",
         {"/opt/my app/run", "--name", "100%", "/home/u/Video/Felce 1.mp4"}},
        {"mpv", {"mpv", "/home/u/Video/Felce 1.mp4"}},
    };
    for (const Case& c : cases) EXPECT_EQ(DesktopApps::arguments(c.exec, file), c.arguments) << c.exec;
}

TEST(DesktopApps, TheUsersOwnEntriesComeFirst) {
    // Both folders have a player.desktop. Lookups go by id, so the copy in the folder listed first
    // hides the other one.
    TempDir mine, system;
    fs::create_directories(mine / "applications");
    fs::create_directories(system / "applications" / "kde4");
    const auto write = [](const fs::path& file, const std::string& name, const std::string& types) {
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << name
                            << "\nExec=x %f\nMimeType=" << types << "\n";
    };
    write(mine / "applications" / "player.desktop", "Mio lettore", "video/mp4;");
    write(system / "applications" / "player.desktop", "Lettore di sistema", "video/mp4;");
    write(system / "applications" / "kde4" / "dragon.desktop", "Dragon", "video/mp4;");
    write(system / "applications" / "viewer.desktop", "Visore", "image/png;");
    const std::vector<DesktopApp> apps =
        DesktopApps::find("video/mp4", {mine / "applications", system / "applications"});
    // Four files give two results: one player is hidden by the other, and the viewer does not take
    // video/mp4.
    ASSERT_EQ(apps.size(), 2u);
    // The id is built from the path below the applications folder, its slash turned into a dash:
    // kde4/dragon.desktop becomes kde4-dragon.desktop. Dragon comes first although its folder is
    // searched second, so the result is not in folder order.
    EXPECT_EQ(apps[0].id, "kde4-dragon.desktop");
    EXPECT_EQ(apps[1].name, "Mio lettore");
}

std::vector<std::string> texts(const QMenu& menu) {
    std::vector<std::string> out;
    for (QAction* action : menu.actions()) out.push_back(action->text().toStdString());
    return out;
}

TEST(ShareSheet, TheItemsForAVideoAndAPhoto) {
    qtApp();
    std::vector<std::string> asked;
    // Answers for videos only and notes each type asked for, which shows how the menu derives the
    // type from the file's extension.
    const auto apps = [&](const std::string& type) {
        asked.push_back(type);
        if (type == "video/mp4") return std::vector<DesktopApp>{{"a.desktop", "Lettore", "a %f"}};
        return std::vector<DesktopApp>{};
    };
    const std::vector<std::string> items{"Apri con…", "Copia il file", "Copia il percorso",
                                         "Mostra nella cartella"};

    const std::unique_ptr<QMenu> video = ShareSheet::menu({"/v/Felce-time-lapse.mp4"}, {.apps = apps});
    EXPECT_EQ(texts(*video), items);
    EXPECT_EQ(texts(*video->actions().front()->menu()), std::vector<std::string>{"Lettore"});

    const std::unique_ptr<QMenu> photo = ShareSheet::menu({"/f/Felce.png"}, {.apps = apps});
    EXPECT_EQ(texts(*photo), items);
    // The submenu belongs to `photo`, so it is valid only while that menu lives. With no
    // application found it holds one disabled line instead of being empty.
    QMenu* none = photo->actions().front()->menu();
    ASSERT_EQ(texts(*none), std::vector<std::string>{"Nessuna applicazione"});
    EXPECT_FALSE(none->actions().front()->isEnabled());
    // One question per menu, asked while it is built: nothing here opens or shows a menu.
    EXPECT_EQ(asked, (std::vector<std::string>{"video/mp4", "image/png"}));
}

TEST(ShareSheet, EachChoiceEndsTheGardenAndDoesItsWork) {
    qtApp();
    int chosen = 0;
    std::vector<fs::path> revealed;
    const std::unique_ptr<QMenu> menu = ShareSheet::menu(
        {"/v/Felce 1.mp4"}, {.apps = [](const std::string&) { return std::vector<DesktopApp>{}; },
                             .reveal = [&](const fs::path& file) { revealed.push_back(file); },
                             .chosen = [&] { ++chosen; }});
    // The positions follow the item order tested above: 1 copies the file, 2 copies the path, 3
    // reveals it. Position 0 only opens the submenu and is not triggered.
    const QList<QAction*> actions = menu->actions();
    actions[1]->trigger();
    // The clipboard owns this object and may replace it at the next copy, so it is checked before
    // the path is copied.
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile("/v/Felce 1.mp4")});
    // GNOME's file manager reads this format: the word copy or cut on the first line, then the
    // URLs. Without it a paste there might not be taken as a file copy.
    EXPECT_EQ(copied->data("x-special/gnome-copied-files"), QByteArray("copy\nfile:///v/Felce%201.mp4"));
    actions[2]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "/v/Felce 1.mp4");
    actions[3]->trigger();
    EXPECT_EQ(revealed, std::vector<fs::path>{"/v/Felce 1.mp4"});
    // One call for each of the three triggered items.
    EXPECT_EQ(chosen, 3);
}

}  // namespace
}  // namespace verdany::test
