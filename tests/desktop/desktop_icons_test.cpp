// Reading the desktop icons: the answer's parsing and the icon rectangles, each desktop's files and
// output turned into an answer, the choice of the desktop, and the helper program under its watchdog.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/desktop_icon_source.h"
#include "desktop/desktop_icons.h"
#include "desktop/gio_icon_source.h"
#include "desktop/icon_source_choice.h"
#include "desktop/key_file.h"
#include "desktop/no_icon_source.h"
#include "desktop/pcmanfm_icon_source.h"
#include "platform/desktop_coordinates.h"
#include "platform/helper_process.h"
#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "support/qt_app.h"

namespace verdany {
namespace {

// The first screen 1440 × 900 points at Qt's origin.
const DesktopCoordinates kFirst(QRect(0, 0, 1440, 900));

// Answers count y downwards from the top of the screen, while centres count it upwards from the
// bottom: with kFirst 900 points high, "10,20" becomes (10, 880).
DesktopIcons parsed(const std::string& answer) {
    return DesktopIcons::parse(answer, 0.25, kFirst, 1000);
}

TEST(DesktopIconsParse, ReadsTheSizeLineAndEveryCentreAndSkipsTheRest) {
    struct ParseCase {
        const char* name;
        std::string answer;
        std::vector<Point> centers;
        double iconSize;
        double textSize;
    };
    // 56 and 12 are the sizes kept when no line gives both numbers. In the row of line ends the
    // literal is cut after \x85 and \xA8 because a hex escape would otherwise swallow the digits
    // that follow it. That row also ends without a line break, so the last line must be read all
    // the same.
    const ParseCase cases[] = {
        {"a bare desktop answers the size line alone", "size 64 14\n", {}, 64, 14},
        {"no size line keeps the defaults", "10,20\n", {{10, 880}}, 56, 12},
        {"a size line of one number keeps the defaults", "size 64\n", {}, 56, 12},
        {"further sizes are ignored", "size 64 12 7\n", {}, 64, 12},
        {"a later size line wins", "size 64 12\nsize 32 10\n", {}, 32, 10},
        {"three numbers add no centre", "1,2,3\n", {}, 56, 12},
        {"a number and a word add no centre", "1,due\n", {}, 56, 12},
        {"blanks around the numbers are trimmed", " 10 ,\t20 \n", {{10, 880}}, 56, 12},
        {"a number with something after it does not read", "10px,20\n", {}, 56, 12},
        {"a number that is no place does not read", "nan,20\ninf,3\n1e999,4\n", {}, 56, 12},
        {"every line end splits and empty lines go",
         "size 48 11\r\n1,2\r3,4\v5,6\f7,8\xC2\x85"
         "9,10\xE2\x80\xA8"
         "11,12\xE2\x80\xA9\n\n13,14",
         {{1, 898}, {3, 896}, {5, 894}, {7, 892}, {9, 890}, {11, 888}, {13, 886}},
         48,
         11},
        {"garbage lines are skipped", "size  64   12\nerrore\n,\n40,50\n\x01\xff\n", {{40, 850}}, 64, 12},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopIcons icons = parsed(c.answer);
        EXPECT_EQ(icons.centers, c.centers);
        EXPECT_EQ(icons.iconSize, c.iconSize);
        EXPECT_EQ(icons.textSize, c.textSize);
        // The duration and the date are the ones handed to parse; nothing in the answer may change
        // them.
        EXPECT_EQ(icons.seconds, 0.25);
        EXPECT_EQ(icons.date, 1000);
    }
}

TEST(DesktopIconsParse, MeasuresFromTheFirstScreenWhereverItStands) {
    // The screen starts at x = 200 and is 800 high, so 300 - 200 = 100 and 800 - 200 = 600.
    const DesktopIcons icons =
        DesktopIcons::parse("300,200\n", 0, DesktopCoordinates(QRect(200, 0, 1000, 800)), 0);
    EXPECT_EQ(icons.centers, (std::vector<Point>{{100, 600}}));
}

TEST(DesktopIconsRects, PutTwoLabelLinesUnderEachIcon) {
    DesktopIcons icons;
    EXPECT_TRUE(icons.rects({0, 0, 1440, 900}).empty());
    icons.centers = {{500, 400}};
    icons.iconSize = 64;
    icons.textSize = 12;
    // The rectangle is centred across the icon: 500 - 88 / 2 = 456. Upwards it runs from 334 to
    // 436, while the icon itself covers 368 to 432, which leaves 4 points above it and 34 below
    // for the label.
    EXPECT_EQ(icons.rects({0, 0, 1440, 900}), (std::vector<Rect>{{456, 334, 88, 102}}));
    icons.iconSize = 48;
    EXPECT_EQ(icons.rects({0, 0, 1440, 900}).front().width, 80);
    // A screen whose frame starts at (1440, 0).
    icons.centers = {{1500, 400}};
    // Rectangles are relative to the screen's own frame: the centre is at 1500 - 1440 = 60, and
    // half of the 80 wide rectangle is taken off.
    EXPECT_EQ(icons.rects({1440, 0, 1440, 900}).front().x, 60 - 40);
}

TEST(KeyFileParse, ReadsGroupsAndKeysAndSkipsTheRest) {
    // A key before the first group, a comment, a line without "=" and a line without a key are
    // dropped. Blanks around a key and its value are trimmed, but the one inside the name "a b"
    // stays. "[]" does open a group, whose name is empty, which makes three.
    const KeyFile file = KeyFile::parse("stray=1\n# nota\n[a b]\n x = 10 \nrotta\n[]\n=3\n[c]\ny=\n");
    ASSERT_EQ(file.groups.size(), 3u);
    EXPECT_EQ(file.group("a b")->value("x"), "10");
    EXPECT_EQ(file.group("")->entries.size(), 0u);
    // A key with nothing after "=" is kept with an empty value.
    EXPECT_EQ(file.group("c")->value("y"), "");
    EXPECT_EQ(file.group("d"), nullptr);
}

// At a pixel ratio of 1 and with its corner at the origin, the pixels in a desktop's files equal
// points, so the sums below need no scaling.
const DesktopLayout kOneMonitor{{{.geometry = QRect(0, 0, 1280, 800), .pixelRatio = 1}}};

TEST(PcmanfmIconSource, TurnsEachPlacedItemIntoTheCentreOfItsIcon) {
    // "[*]" holds the settings of the desktop and is no item. Of the items only beta.txt and the
    // trash have two usable coordinates: the others lack y, hold a word or lie absurdly far away.
    // The trash gives y before x, since the order of the keys must not matter.
    const std::string items =
        "[*]\nwallpaper_mode=color\ndesktop_font=Sans Bold 15\nshow_trash=1\n\n"
        "[beta.txt]\nx=542\ny=369\n\n"
        "[solo x]\nx=5\n\n"        // no y
        "[rotto]\nx=dieci\ny=3\n"  // not a number
        "[lontano]\nx=99999999\ny=1\n"
        "riga senza senso\n"
        "[trash:///]\ny=10\nx=100\n";
    const std::string answer =
        PcmanfmIconSource::answerFrom({items}, "[ui]\nbig_icon_size=64\n", kOneMonitor);
    // The answer goes back through the real parser, so the text written by the source and the
    // reading of it are checked together, here and in the tests below.
    const DesktopIcons icons = DesktopIcons::parse(answer, 0, DesktopCoordinates(QRect(0, 0, 1280, 800)), 0);
    EXPECT_EQ(icons.iconSize, 64);
    EXPECT_EQ(icons.textSize, 20) << "15 points of Pango at 96 dots per inch";
    ASSERT_EQ(icons.centers.size(), 2u);
    // The stored place is the corner of the item's cell. The icon's centre lies 58 to the right
    // and 7 plus half the icon, 32, further down: (600, 392) once y is turned upwards.
    EXPECT_EQ(icons.centers[0], (Point{542 + 58, 800 - (369 + 7 + 32)}));
    EXPECT_EQ(icons.centers[1], (Point{158, 800 - 49}));
}

TEST(PcmanfmIconSource, ReadsEveryMonitorInItsOwnPlaceAndPixels) {
    const DesktopLayout two{{{.geometry = QRect(0, 0, 1280, 800), .pixelRatio = 1},
                             {.geometry = QRect(1280, 0, 960, 600), .pixelRatio = 2}}};
    // The list of files follows the order of the monitors: the first has no file and adds nothing,
    // and the items of the second are placed on the second.
    const std::string answer =
        PcmanfmIconSource::answerFrom({std::nullopt, std::string("[a]\nx=100\ny=200\n")}, "", two);
    const DesktopIcons icons = DesktopIcons::parse(answer, 0, DesktopCoordinates(QRect(0, 0, 1280, 800)), 0);
    EXPECT_EQ(icons.iconSize, 48) << "libfm's default";
    EXPECT_EQ(icons.textSize, 16) << "Sans 12 when the font is not named";
    ASSERT_EQ(icons.centers.size(), 1u);
    // In the monitor's pixels the centre is 100 + 58 = 158 and 200 + 7 + 24 = 231. Both are halved
    // by the ratio of 2 before the monitor's origin is added, which gives (1359, 684.5).
    EXPECT_EQ(icons.centers[0], (Point{1280 + 158 / 2.0, 800 - 231 / 2.0}));
}

TEST(GioIconSource, ReadsThePositionsOfFilesAndOfTheDesktopsOwnItems) {
    // A position belongs to the "uri:" line above it. Files without one, with a word in place of a
    // number or with a malformed line add no centre, and must not disturb the file that follows.
    const std::string info =
        "uri: file:///home/u/Desktop/a.txt\nlocal path: /home/u/Desktop/a.txt\nattributes:\n"
        "  metadata::caja-icon-position: 100,200\n"
        "uri: file:///home/u/Desktop/b.txt\nattributes:\n"  // never placed
        "uri: file:///home/u/Desktop/c.txt\nattributes:\n  metadata::caja-icon-position: 1,due\n"
        "  metadata::caja-icon-position 5,5\n"  // no ": "
        "spazzatura\n"
        "uri: file:///home/u/Desktop/d.txt\nattributes:\n  metadata::caja-icon-position: 300,40\n";
    // The desktop's own items keep their positions in a key file instead; a group without a
    // position, like the computer here, is skipped.
    const std::string metadata = "[trash]\ncaja-icon-position=16,500\n[computer]\nicon-scale=1\n";
    const std::string answer =
        GioIconSource::answerFrom(info, metadata, GioIconSource::Manager::caja, kOneMonitor);
    const DesktopIcons icons = DesktopIcons::parse(answer, 0, DesktopCoordinates(QRect(0, 0, 1280, 800)), 0);
    EXPECT_EQ(icons.iconSize, 48);
    // 10 points at 96 dots per inch: 10 × 96 / 72.
    EXPECT_NEAR(icons.textSize, 13.33, 0.01);
    // Positions are the icon's top left corner, so half of 48 is added: 100 + 24 = 124 and 800 -
    // (200 + 24) = 576. The files come first, then the trash at (40, 276).
    EXPECT_EQ(icons.centers, (std::vector<Point>{{124, 576}, {324, 736}, {40, 276}}));
}

TEST(GioIconSource, PlacesNemosIconsOnTheirMonitors) {
    const DesktopLayout two{{{.geometry = QRect(0, 0, 1280, 800), .pixelRatio = 1},
                             {.geometry = QRect(1280, 0, 1920, 1080), .pixelRatio = 1}}};
    // File a is on the second monitor, and b names none, so it goes on the first. Monitor 7 does
    // not exist and the last file has only Caja's key, so neither adds a centre.
    const std::string info =
        "uri: file:///d/a\nattributes:\n  metadata::nemo-icon-position: 10,20\n  metadata::nemo-monitor: 1\n"
        "uri: file:///d/b\nattributes:\n  metadata::nemo-icon-position: 10,20\n"
        "uri: file:///d/c\nattributes:\n  metadata::nemo-icon-position: 10,20\n  metadata::nemo-monitor: 7\n"
        "uri: file:///d/e\nattributes:\n  metadata::caja-icon-position: 10,20\n";
    const std::string answer = GioIconSource::answerFrom(info, "", GioIconSource::Manager::nemo, two);
    const DesktopIcons icons = DesktopIcons::parse(answer, 0, DesktopCoordinates(QRect(0, 0, 1280, 800)), 0);
    // 1280 + 10 + 24 = 1314. The height is taken from the first screen, 800 - 44 = 756, even for
    // the icon on the monitor that is 1080 high.
    EXPECT_EQ(icons.centers, (std::vector<Point>{{1314, 756}, {34, 756}}));
}

TEST(IconSourceChoice, TakesTheFileManagerThatDrawsTheDesktop) {
    using Kind = IconSourceChoice::Kind;
    struct ChoiceCase {
        const char* name;
        DesktopHints hints;
        Kind kind;
        std::string profile;
    };
    // A running program outweighs the desktop's name: GNOME alone gives none, but with
    // nemo-desktop running it gives Nemo. The program is known by the last part of its path, and
    // the name may be a list, as in "ubuntu:MATE". The last row holds a process with an empty name
    // and one without arguments, which must be passed over.
    const ChoiceCase cases[] = {
        {"PCManFM drawing the desktop", {"", {{"/usr/bin/pcmanfm", "--desktop"}}}, Kind::pcmanfm, "default"},
        {"its profile", {"", {{"pcmanfm", "--desktop", "--profile", "LXDE"}}}, Kind::pcmanfm, "LXDE"},
        {"its profile given at once",
         {"", {{"pcmanfm", "--profile=lubuntu", "--desktop"}}},
         Kind::pcmanfm,
         "lubuntu"},
        {"a profile that is no plain name",
         {"", {{"pcmanfm", "--desktop", "--profile=../../x"}}},
         Kind::pcmanfm,
         "default"},
        {"PCManFM as a plain window draws no desktop", {"", {{"pcmanfm", "/home"}}}, Kind::none, ""},
        {"Nemo's desktop", {"GNOME", {{"bash"}, {"nemo-desktop"}}}, Kind::nemo, ""},
        {"Caja", {"", {{"caja"}}}, Kind::caja, ""},
        {"Caja without its desktop", {"", {{"caja", "--no-desktop"}}}, Kind::none, ""},
        {"LXDE by name", {"LXDE", {}}, Kind::pcmanfm, "LXDE"},
        {"MATE by name", {"ubuntu:MATE", {}}, Kind::caja, ""},
        {"Cinnamon by name", {"X-Cinnamon", {}}, Kind::nemo, ""},
        {"Xfce keeps no positions", {"XFCE", {}}, Kind::none, ""},
        {"a desktop without icons", {"GNOME", {{""}, {}}}, Kind::none, ""},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const IconSourceChoice choice = chooseIconSource(c.hints);
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.profile, c.profile);
        // A reason is given exactly when no source was chosen.
        EXPECT_EQ(choice.why.empty(), c.kind != Kind::none);
    }
}

TEST(HelperProcess, DrainsBothPipesAndTerminatesWhatDoesNotEnd) {
    // Four megabytes on the error pipe would stall a child whose pipes are read one after the other.
    HelperRun flood = runHelper("/bin/sh", {"-c", "head -c 4000000 /dev/zero >&2; echo fatto"});
    EXPECT_EQ(flood.end, HelperRun::End::exited);
    EXPECT_EQ(flood.out, "fatto\n");
    EXPECT_EQ(flood.err.size(), 4000000u);

    // The bound of 10 s is far above the 0.3 s timeout, for slow machines, yet well below the 30 s
    // the child would sleep, so passing it proves the child was ended early.
    const auto start = std::chrono::steady_clock::now();
    HelperRun hung = runHelper("/bin/sleep", {"30"}, {.timeoutSeconds = 0.3});
    EXPECT_EQ(hung.end, HelperRun::End::signalled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // A program that fails has still exited by itself: the code and the error text tell the
    // failure, not the kind of end.
    HelperRun failed = runHelper("/bin/sh", {"-c", "echo no >&2; exit 3"});
    EXPECT_EQ(failed.end, HelperRun::End::exited);
    EXPECT_EQ(failed.exitCode, 3);
    EXPECT_EQ(failed.err, "no\n");

    EXPECT_EQ(runHelper("/nessun/programma", {}).end, HelperRun::End::notStarted);
    EXPECT_EQ(runHelper("/bin/sh", {"-c", "head -c 100000 /dev/zero"}, {.maxOutputBytes = 1000}).end,
              HelperRun::End::overflowed);
    // The flag is already set before the run begins, so the result does not depend on timing.
    auto cancel = std::make_shared<std::atomic<bool>>(true);
    EXPECT_EQ(runHelper("/bin/sleep", {"30"}, {.cancel = cancel}).end, HelperRun::End::cancelled);
}

// A desktop whose answer the test gives.
struct GivenSource : DesktopIconSource {
    // Returned as it is, whatever the options, so these tests start no helper program.
    DesktopIconSource::Answer given;
    std::string name() const override { return "prova"; }
    Answer answer(const HelperOptions&) override { return given; }
};

TEST(DesktopIconsRead, DeliversTheReadingOnceOnTheMainThread) {
    test::qtApp();
    // The queue is serial, so the two readings finish in the order they were asked for and
    // results[0] is the first.
    SerialQueue queue("verdany.icone.prova");
    auto source = std::make_shared<GivenSource>();
    source->given = std::string("size 64 12\n10,20\n");
    std::vector<DesktopIcons::Result> results;
    DesktopIcons::read(queue, {.source = source, .firstScreen = kFirst, .clock = [] { return 5.0; }},
                       [&](DesktopIcons::Result r) {
                           EXPECT_TRUE(isMainThread());
                           results.push_back(std::move(r));
                       });
    DesktopIcons::read(queue,
                       {.source = std::make_shared<NoIconSource>("perché sì"),
                        .firstScreen = kFirst,
                        .clock = [] { return 6.0; }},
                       [&](DesktopIcons::Result r) { results.push_back(std::move(r)); });
    // Draining ends only the work on the queue. The callbacks run on the main thread, so its
    // events must be processed before any result arrives.
    queue.drain();
    ASSERT_TRUE(test::processEventsUntil([&] { return results.size() == 2; }));
    const auto* icons = std::get_if<DesktopIcons>(&results[0]);
    ASSERT_TRUE(icons);
    EXPECT_EQ(icons->centers, (std::vector<Point>{{10, 880}}));
    EXPECT_EQ(icons->date, 5);
    // A source without icons is delivered as a failure through the same callback, with the
    // source's reason after the fixed words.
    EXPECT_EQ(std::get<DesktopIcons::Failure>(results[1]).description, "nessuna fonte di icone: perché sì");
}

TEST(DesktopIconsRead, DropsAReadingWhoseOwnerWentAwayWithoutAskingItsClock) {
    test::qtApp();
    SerialQueue queue("verdany.icone.prova");
    auto source = std::make_shared<GivenSource>();
    source->given = std::string("size 64 12\n10,20\n");
    auto gone = std::make_shared<std::atomic<bool>>(false);
    // The clock may belong to the owner, so it must not be touched once the owner is gone; this
    // counts the calls.
    int clockAsked = 0;
    std::vector<std::string> delivered;
    DesktopIcons::read(queue,
                       {.source = source,
                        .firstScreen = kFirst,
                        .clock =
                            [&] {
                                ++clockAsked;
                                return 5.0;
                            },
                        .cancel = gone},
                       [&](DesktopIcons::Result) { delivered.push_back("gone"); });
    // The first answer is now complete, but its delivery still waits, because no event has been
    // processed on this thread.
    queue.drain();
    // The owner goes away after the answer came and before the main thread took it.
    gone->store(true);
    // This second reading has no cancel flag and is delivered after the place of the first. Once
    // "here" has arrived, the first has had its turn, so its absence is proved without waiting for
    // a timeout.
    DesktopIcons::read(queue, {.source = source, .firstScreen = kFirst, .clock = [] { return 6.0; }},
                       [&](DesktopIcons::Result) { delivered.push_back("here"); });
    queue.drain();
    ASSERT_TRUE(test::processEventsUntil([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, (std::vector<std::string>{"here"}));
    // Zero also shows that the clock is read at delivery, not when the source answers: the answer
    // was there before the flag was set.
    EXPECT_EQ(clockAsked, 0);
}

}  // namespace
}  // namespace verdany
