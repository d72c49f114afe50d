/*
 * Checks how a panel's choice, the pictures loaded so far and the plant's state become the options
 * a time-lapse is made from. The main test is a table: a row's inputs go through
 * time_lapse_mapping::options, summary() flattens the result into a Summary, and that is compared
 * with the row's expected one. Pictures are one pixel each, so the colour that comes out names the
 * source that won. A second test pins what the mapping leaves at the defaults, and the last covers
 * fakeIcons, which builds a list of named icons from a picture callback.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <string>

#include "timelapse-panel/fake_icons.h"
#include "timelapse-panel/time_lapse_mapping.h"

namespace verdany {
namespace {

using Choice = TimeLapseChoice;
using Side = TimeLapseOptions::Side;
using time_lapse_mapping::Plant;

// A picture told apart by its one pixel's colour.
QImage picture(QRgb rgb) {
    // ARGB32 keeps the 32-bit value passed in, so pixel(0, 0) later gives back the same QRgb that
    // a row expects.
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(rgb);
    return image;
}
// The sources have different colours, so a row fails if the mapping takes, say, the file where the
// desktop was due.
const QRgb kScene = qRgb(10, 200, 10), kDesktop = qRgb(10, 10, 200), kFile = qRgb(200, 10, 10);
// The first and third background colours. qRgb() sets alpha to 255, as QColor::rgb() does, so the
// two can be compared in summary().
const QRgb kCarta = qRgb(243, 239, 230), kSera = qRgb(38, 50, 58);

// What the mapping decided, in terms a row can state.
struct Summary {
    // These defaults are what an untouched Choice must map to, so a row names just the fields its
    // input changes. Editing one of them changes the expectation of each row that leaves it out.
    TimeLapseOptions::PixelSize size{1080, 1920};
    std::optional<double> targetSeconds = 15;
    // In the rows a chosen picture comes with no background, and a transparent film has neither.
    std::optional<QRgb> background = kCarta;
    std::optional<QRgb> picture;  // the pixel of the picture chosen
    std::optional<Size> pictureScreen;
    // Expected true in the single row where the desktop picture and its screen are both known.
    bool atCurrentPlace = false;
    bool iconNames = false;
    Shift offset;
    double zoom = 1;
    Side side = Side::current();
    // A field added to the struct joins this comparison by itself, but summary() must fill it too,
    // or it stays at its default.
    friend bool operator==(const Summary&, const Summary&) = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Summary. Without it a failed row would print raw bytes.
void PrintTo(const Summary& s, std::ostream* out) {
    // The mask drops alpha to keep the number short: kScene prints as 706570. Two colours that
    // differ in alpha alone would print alike and still compare unequal.
    const auto rgb = [](std::optional<QRgb> c) {
        return c ? std::to_string(*c & 0xffffff) : std::string("-");
    };
    *out << s.size.w << "x" << s.size.h << " " << s.targetSeconds.value_or(-1) << " s, background "
         << rgb(s.background) << ", picture " << rgb(s.picture) << ", screen "
         << (s.pictureScreen ? std::to_string(s.pictureScreen->width) : "-") << ", at current place "
         << s.atCurrentPlace << ", names " << s.iconNames << ", offset " << s.offset.dx << "," << s.offset.dy
         << ", zoom " << s.zoom << ", side " << int(s.side.kind) << " " << s.side.angle;
}

Summary summary(const TimeLapseOptions& o) {
    Summary s;
    s.size = o.pixelSize();
    s.targetSeconds = o.targetSeconds;
    // QColor::rgb() leaves alpha out, so a translucent background would read as opaque here.
    s.background = o.background ? std::optional(o.background->rgb()) : std::nullopt;
    // One pixel is enough because picture() fills the whole image; an image used in a row must be
    // at least 1 x 1.
    s.picture = o.picture ? std::optional(o.picture->pixel(0, 0)) : std::nullopt;
    s.pictureScreen = o.pictureScreen;
    s.atCurrentPlace = o.atCurrentPlace;
    s.iconNames = o.iconNames;
    s.offset = o.offset;
    s.zoom = o.zoom;
    s.side = o.side;
    return s;
}

// With every source loaded at once, a row shows which one takes precedence. The rows about a
// missing source start from this and take something away.
TimeLapsePictures everyPicture() {
    return {.scenePictures = {{"bosco", picture(kScene)}},
            .desktopPicture = picture(kDesktop),
            .desktopScreen = Size{1512, 982},
            .filePicture = picture(kFile)};
}

TEST(TimeLapseMappingTest, TheChoiceBecomesTheMakersOptions) {
    struct Row {
        const char* name;
        Choice choice;
        TimeLapsePictures pictures;
        Plant plant;
        Summary expected;
    };
    // Three ways to ask for a picture: the desktop first and then the file, a named scene, or the
    // file with the desktop refused.
    const Choice pictureBackdrop{.backdrop = Choice::Backdrop::picture};
    const Choice bosco{.backdrop = Choice::Backdrop::picture, .scene = "bosco"};
    const Choice noDesktop{.backdrop = Choice::Backdrop::picture, .desktopPicture = false};
    // Today's angle is not 0, so an unset fixed angle, which becomes 90, cannot be mistaken for an
    // explicit 0.
    const Plant solid{.solid = true, .todayDegrees = 90};
    // The optional has a value but the image in it is null. The mapping must treat that like an
    // empty optional and fall through to the file.
    TimeLapsePictures nullDesktop = everyPicture();
    nullDesktop.desktopPicture = QImage();
    TimeLapsePictures noScreen = everyPicture();
    noScreen.desktopScreen.reset();
    // Columns are name, choice, pictures, plant and expected summary, with {} for the defaults.
    // Colour indexes are held to the ends of the table, so -2 gives the first colour and 7 the
    // last. Side angles go in as degrees and come out as radians: -45 becomes about -0.785, and an
    // unset angle takes today's 90, about 1.571.
    const Row rows[] = {
        {"the default choice", {}, {}, {}, {}},
        {"horizontal", {.format = "16:9"}, {}, {}, {.size = {1920, 1080}}},
        {"square", {.format = "1:1"}, {}, {}, {.size = {1080, 1080}}},
        {"an unknown format is vertical", {.format = "4:3"}, {}, {}, {}},
        {"a typed length", {.seconds = 42}, {}, {}, {.targetSeconds = 42}},
        {"a short length", {.seconds = 5}, {}, {}, {.targetSeconds = 5}},
        {"no backdrop is transparent, pictures or not",
         {.backdrop = Choice::Backdrop::none, .scene = "bosco"},
         everyPicture(),
         {},
         {.background = std::nullopt}},
        {"the third colour", {.color = 2}, {}, {}, {.background = kSera}},
        {"a colour index below the table", {.color = -2}, {}, {}, {}},
        {"a colour index past the table", {.color = 7}, {}, {}, {.background = kSera}},
        {"a loaded scene", bosco, everyPicture(), {}, {.background = std::nullopt, .picture = kScene}},
        {"a scene still loading shows the first colour, not the desktop",
         bosco,
         [] {
             // The desktop and file pictures stay loaded, so the row proves that a named scene
             // does not fall back to either while it is missing.
             TimeLapsePictures p = everyPicture();
             p.scenePictures.clear();
             return p;
         }(),
         {},
         {}},
        {"the desktop picture with its screen",
         pictureBackdrop,
         everyPicture(),
         {},
         {.background = std::nullopt,
          .picture = kDesktop,
          .pictureScreen = Size{1512, 982},
          .atCurrentPlace = true}},
        {"the desktop picture on no known screen",
         pictureBackdrop,
         noScreen,
         {},
         {.background = std::nullopt, .picture = kDesktop}},
        {"no desktop picture yet: the file",
         pictureBackdrop,
         {.filePicture = picture(kFile)},
         {},
         {.background = std::nullopt, .picture = kFile}},
        {"a null desktop picture is not loaded",
         pictureBackdrop,
         nullDesktop,
         {},
         {.background = std::nullopt, .picture = kFile}},
        {"the file when the desktop is not wanted",
         noDesktop,
         everyPicture(),
         {},
         {.background = std::nullopt, .picture = kFile}},
        {"no picture loaded: the first colour, whatever colour was chosen",
         {.backdrop = Choice::Backdrop::picture, .color = 2},
         {},
         {},
         {}},
        {"a placed plant",
         {.place = Choice::Place{0.25, -0.5, 1.5}},
         {},
         {},
         {.offset = {0.25, -0.5}, .zoom = 1.5}},
        {"icon names", {.icons = Choice::Icons::fake, .names = true}, {}, {}, {.iconNames = true}},
        {"a flat plant keeps the current side", {.side = Choice::Side::orbit}, {}, {}, {}},
        {"a flat plant ignores a fixed side",
         {.side = Choice::Side::fixed, .sideDegrees = 30},
         {},
         {.todayDegrees = 90},
         {}},
        {"3D, current side", {.side = Choice::Side::current}, {}, solid, {}},
        {"3D, fixed at its own angle",
         {.side = Choice::Side::fixed, .sideDegrees = -45},
         {},
         solid,
         {.side = Side::fixed(-45 * std::numbers::pi / 180)}},
        {"3D, fixed at today's angle",
         {.side = Choice::Side::fixed},
         {},
         solid,
         {.side = Side::fixed(90 * std::numbers::pi / 180)}},
        {"3D, fixed at 0 while today is 90",
         {.side = Choice::Side::fixed, .sideDegrees = 0},
         {},
         solid,
         {.side = Side::fixed(0)}},
        {"3D, its history", {.side = Choice::Side::history}, {}, solid, {.side = Side::history()}},
        {"3D, orbiting", {.side = Choice::Side::orbit}, {}, solid, {.side = Side::orbit()}},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the streamed name
    // tells which row it was.
    for (const Row& row : rows)
        EXPECT_EQ(summary(time_lapse_mapping::options(row.choice, row.pictures, row.plant)), row.expected)
            << row.name;
}

TEST(TimeLapseMappingTest, WhatThePanelAddsStaysAtTheMakersDefaults) {
    // Icons, names and the clock are all asked for, so a mapping that passed on the clock or
    // filled in the icon pictures would fail below.
    const Choice choice{.icons = Choice::Icons::fake, .names = true, .clock = true};
    const TimeLapseOptions o = time_lapse_mapping::options(choice, everyPicture(), {.solid = true});
    // The fields from fps to orbitSecondsPerTurn are compared with a fresh object, so a new
    // default does not break this test. The signature size is pinned to its number instead.
    const TimeLapseOptions defaults;
    EXPECT_FALSE(o.clock) << "the panel turns the clock on, a shared photo keeps it off";
    EXPECT_TRUE(o.icons.empty());
    EXPECT_TRUE(o.signature);
    EXPECT_EQ(o.signatureSize, 0.17);
    EXPECT_EQ(o.fps, defaults.fps);
    EXPECT_EQ(o.tools, defaults.tools);
    EXPECT_EQ(o.careTools, defaults.careTools);
    EXPECT_EQ(o.dayUnit, defaults.dayUnit);
    EXPECT_EQ(o.dayWord, defaults.dayWord);
    EXPECT_EQ(o.cutSeconds, defaults.cutSeconds);
    EXPECT_EQ(o.holdEndSeconds, defaults.holdEndSeconds);
    EXPECT_EQ(o.margin, defaults.margin);
    EXPECT_EQ(o.orbitSecondsPerTurn, defaults.orbitSecondsPerTurn);
    // One check for four switches: it fails if any of them is set.
    EXPECT_FALSE(o.fromCycle || o.toCycle || o.flat2D || o.noPieces);
}

TEST(FakeIconsTest, FourIconsInTheirOrderWithoutThoseThatHaveNoPicture) {
    const auto names = [](const std::vector<TimeLapseIcon>& icons) {
        std::vector<std::string> out;
        for (const TimeLapseIcon& icon : icons) out.push_back(icon.name);
        return out;
    };
    // Keeps the order of the calls. The folder picture is asked for once per folder icon, three
    // times in all, not once per kind.
    std::vector<FakeIconKind> asked;
    const auto every = [&](FakeIconKind kind) -> std::optional<QImage> {
        asked.push_back(kind);
        // Folders and text get different colours, so the pixel checks below show that an icon got
        // the picture of its own kind.
        return picture(kind == FakeIconKind::folder ? kScene : kFile);
    };
    const std::vector<TimeLapseIcon> icons = fakeIcons(every);
    EXPECT_EQ(names(icons), (std::vector<std::string>{"Documenti", "Foto", "Appunti", "Musica"}));
    EXPECT_EQ(asked, (std::vector<FakeIconKind>{FakeIconKind::folder, FakeIconKind::folder,
                                                FakeIconKind::plainText, FakeIconKind::folder}));
    // Stops the test here if the list is short, before the indexing below reads past its end.
    ASSERT_EQ(icons.size(), 4u);
    EXPECT_EQ(icons[2].image.pixel(0, 0), kFile);
    EXPECT_EQ(icons[3].image.pixel(0, 0), kScene);

    // Refusing one kind drops its icon and closes the gap, with the others still in order.
    const auto noText = [](FakeIconKind kind) -> std::optional<QImage> {
        if (kind == FakeIconKind::plainText) return std::nullopt;
        return picture(kScene);
    };
    EXPECT_EQ(names(fakeIcons(noText)), (std::vector<std::string>{"Documenti", "Foto", "Musica"}));
    // Both branches are a QImage, so a folder comes back as an optional holding a null image. That
    // must drop the icon just as an empty optional does: three go and one stays.
    const auto nullFolders = [](FakeIconKind kind) -> std::optional<QImage> {
        return kind == FakeIconKind::folder ? QImage() : picture(kFile);
    };
    EXPECT_EQ(names(fakeIcons(nullFolders)), std::vector<std::string>{"Appunti"});
    // With no callback there is nothing to draw from, and the result is an empty list.
    EXPECT_TRUE(fakeIcons({}).empty());
}

}  // namespace
}  // namespace verdany
