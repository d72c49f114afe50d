#include <gtest/gtest.h>

#include <fstream>

#include <QIcon>

#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "timelapse-panel/fake_icons.h"

namespace verdany {
namespace {

// An icon theme of our own with a small folder icon and no text icon, made current for one test.
class ThemeIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::filesystem::path theme = dir_ / "prova";
        std::filesystem::create_directories(theme / "48x48" / "places");
        std::ofstream(theme / "index.theme") << "[Icon Theme]\nName=prova\nDirectories=48x48/places\n\n"
                                                "[48x48/places]\nSize=48\nType=Fixed\n";
        QImage folder(48, 48, QImage::Format_ARGB32);
        folder.fill(qRgb(200, 160, 40));
        ASSERT_TRUE(
            folder.save(QString::fromStdString((theme / "48x48" / "places" / "folder.png").string())));
        searchPaths_ = QIcon::themeSearchPaths();
        themeName_ = QIcon::themeName();
        QIcon::setThemeSearchPaths({QString::fromStdString(dir_.path().string())});
        QIcon::setThemeName("prova");
    }
    void TearDown() override {
        QIcon::setThemeSearchPaths(searchPaths_);
        QIcon::setThemeName(themeName_);
    }

    test::TempDir dir_;
    QStringList searchPaths_;
    QString themeName_;
};

TEST_F(ThemeIconTest, TheThemesPicturesAreDrawnAtFullSizeAndAMissingOneIsLeftOut) {
    // The program's one application: a second one made and ended here would end the thread pool that
    // the panel's tests load pictures on.
    test::qtApp();

    const std::optional<QImage> folder = themeIconPicture(FakeIconKind::folder);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->size(), QSize(256, 256));
    EXPECT_EQ(folder->pixel(128, 128), qRgb(200, 160, 40));
    EXPECT_FALSE(themeIconPicture(FakeIconKind::plainText));

    std::vector<std::string> names;
    for (const TimeLapseIcon& icon : fakeIcons(themeIconPicture)) names.push_back(icon.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Documenti", "Foto", "Musica"}));
}

}  // namespace
}  // namespace verdany
