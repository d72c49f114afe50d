/*
 * Checks how the desktop's wallpaper file is found for GNOME, Plasma and Xfce. The fixture copies
 * sample configuration into a temporary home and answers gsettings queries from a map, so no test
 * depends on the desktop it runs under. A session made from these goes to DesktopPicture::read,
 * which gives either a file or a problem text. The last tests call the parsers for each desktop
 * directly with short strings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/desktop_picture.h"
#include "support/temp_dir.h"

namespace verdany {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(VERDANY_TEST_DATA) / "desktop_picture";

// A file that cannot be opened gives an empty string and no error.
std::string text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The answers of `gsettings get` as the fixture lists them, one "schema key value" a line.
std::map<std::string, std::string> gsettingsAnswers(const std::string& lines) {
    std::map<std::string, std::string> answers;
    std::istringstream in(lines);
    std::string schema, key, value;
    // The two extractions stop before the space that follows the key, so getline takes the rest of
    // the line with that space in front, and a value may itself contain spaces. substr(1) drops
    // the space and the newline imitates the command's output. A line must have at least one
    // character after the key, or substr would throw.
    while (in >> schema >> key && std::getline(in, value))
        answers[schema + " " + key] = value.substr(1) + "\n";
    return answers;
}

// A configuration home holding the fixtures where each desktop keeps them, and a Plasma wallpaper package.
class DesktopSessions : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path package = home.path() / "wallpapers" / "Next";
        fs::create_directories(package / "contents" / "images");
        // The largest size stands in the middle, so taking the first or the last name would fail
        // the test. The files hold a single letter and no picture, so the choice cannot come from
        // decoding them.
        for (const char* size : {"1280x800.png", "3840x2160.png", "1920x1080.png"})
            std::ofstream(package / "contents" / "images" / size) << "x";
        std::string plasma = text(kData / "plasma-org.kde.plasma.desktop-appletsrc");
        // The fixture cannot know the temporary folder, so it holds a 7 letter marker that is
        // replaced here with the package's real path. The marker must be present: replace throws
        // when find has found nothing.
        plasma.replace(plasma.find("PACKAGE"), 7, package.string());
        std::ofstream(home.path() / "plasma-org.kde.plasma.desktop-appletsrc") << plasma;
        fs::create_directories(home.path() / "xfce4/xfconf/xfce-perchannel-xml");
        fs::copy_file(kData / "xfce4-desktop.xml",
                      home.path() / "xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml");
        answers = gsettingsAnswers(text(kData / "gsettings.txt"));
        // The local variable hides the member of the same name, hence the explicit this.
        this->package = package;
    }

    DesktopPicture::Session session(const std::string& desktop) {
        return {.desktop = desktop,
                .configHome = home.path(),
                .gsettings = [this](const std::string& schema, const std::string& key) {
                    // The map is searched when the callback runs, so a test may change the answers
                    // first. An unknown key gives an empty string, which stands for a setting that
                    // does not exist.
                    const auto found = answers.find(schema + " " + key);
                    return found == answers.end() ? std::string() : found->second;
                }};
    }

    test::TempDir home;
    fs::path package;
    std::map<std::string, std::string> answers;
};

TEST_F(DesktopSessions, EachDesktopNamesItsPicture) {
    struct Row {
        const char* desktop;
        fs::path want;
    };
    // Built inside the test because the Plasma row needs the package path, which is known only
    // after SetUp. The second row has a list of names separated by a colon, where GNOME is not the
    // first.
    const Row rows[] = {
        {"GNOME", "/usr/share/backgrounds/gnome/adwaita-d.jpg"},
        {"ubuntu:GNOME", "/usr/share/backgrounds/gnome/adwaita-d.jpg"},
        {"KDE", package / "contents" / "images" / "3840x2160.png"},
        {"XFCE", "/usr/share/backgrounds/xfce/xfce-shapes.svg"},
    };
    for (const Row& row : rows) {
        const DesktopPicture found = DesktopPicture::read(session(row.desktop));
        EXPECT_EQ(found.file, row.want) << row.desktop << ": " << found.problem;
    }
}

TEST_F(DesktopSessions, ElsewhereThereIsNoneAndTheReasonSaysWhy) {
    for (const char* desktop : {"", "LXQt", "X-Cinnamon"}) {
        const DesktopPicture found = DesktopPicture::read(session(desktop));
        EXPECT_FALSE(found.file) << desktop;
        EXPECT_FALSE(found.problem.empty()) << desktop;
    }
    // The desktops are known from here on but their settings are gone, which must also end without
    // a file. For GNOME the problem has to name the key that gave no answer.
    fs::remove(home.path() / "plasma-org.kde.plasma.desktop-appletsrc");
    EXPECT_FALSE(DesktopPicture::read(session("KDE")).file);
    answers.clear();
    const DesktopPicture gnome = DesktopPicture::read(session("GNOME"));
    EXPECT_FALSE(gnome.file);
    EXPECT_NE(gnome.problem.find("picture-uri"), std::string::npos);
}

TEST(DesktopPicture, GnomeTakesTheDarkPictureOnlyWhenDarkIsPreferred) {
    // The values keep the single quotes that gsettings prints around strings. The %20 must come
    // out as a space in the path.
    const std::string light = "'file:///a/light%20one.jpg'", dark = "'file:///a/dark.jpg'";
    EXPECT_EQ(DesktopPicture::gnomePicture(light, dark, "'default'"), fs::path("/a/light one.jpg"));
    EXPECT_EQ(DesktopPicture::gnomePicture(light, dark, "'prefer-dark'"), fs::path("/a/dark.jpg"));
    // An empty dark picture falls back to the light one even when dark is preferred.
    EXPECT_EQ(DesktopPicture::gnomePicture(light, "''", "'prefer-dark'"), fs::path("/a/light one.jpg"));
    // Only a local file can be used, so a web address counts as no picture.
    EXPECT_EQ(DesktopPicture::gnomePicture("'https://example.org/x.jpg'", "", ""), std::nullopt);
    EXPECT_EQ(DesktopPicture::gnomePicture("''", "", ""), std::nullopt);
}

TEST(DesktopPicture, XfceFallsBackToTheOlderKey) {
    EXPECT_EQ(DesktopPicture::xfcePicture(R"(<channel><property name="image-path" type="string" )"
                                          R"(value="/old.png"/></channel>)"),
              fs::path("/old.png"));
    EXPECT_EQ(DesktopPicture::xfcePicture("<channel/>"), std::nullopt);
    // The key is there but its value is empty, which must give no picture and not an empty path.
    EXPECT_EQ(DesktopPicture::plasmaPicture("[Containments][1][Wallpaper][org.kde.image][General]\nImage=\n"),
              std::nullopt);
}

}  // namespace
}  // namespace verdany
