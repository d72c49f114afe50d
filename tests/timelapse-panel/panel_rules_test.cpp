/*
 * Checks the rule functions behind the time-lapse panel: how stored and typed choices are brought
 * into range, how numbers and durations are worded, how drags, scrolls and turns change a
 * picture's place, when a percentage is sent, and how the preview is scaled and drawn. The
 * functions take values and return results, so the tests share only two locales; PlanPercent
 * differs, as its answers depend on earlier calls. One rule returns in several tests: the middle
 * at zoom 1 is kept as no place at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "timelapse-panel/choice_rules.h"
#include "timelapse-panel/panel_texts.h"
#include "timelapse-panel/placement.h"
#include "timelapse-panel/plan_percent.h"
#include "timelapse-panel/preview_frame.h"
#include "timelapse-panel/today_degrees.h"

namespace verdany {
namespace {

using Choice = TimeLapseChoice;
using Place = Choice::Place;

const QLocale kItalian(QLocale::Italian, QLocale::Italy);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

TEST(ChoiceRules, EveryOpeningStartsOnTheMeadowWithoutIcons) {
    Choice stored;
    stored.backdrop = Choice::Backdrop::none;
    stored.scene = "bosco";
    stored.icons = Choice::Icons::fake;
    stored.seconds = 25;
    stored.names = true;
    stored.music = "a.m4a";
    const Choice opened = choice_rules::atOpening(stored);
    EXPECT_EQ(opened.backdrop, Choice::Backdrop::picture);
    EXPECT_EQ(opened.scene, "prato");
    EXPECT_EQ(opened.icons, Choice::Icons::none);
    // Everything else stays as the user left it.
    Choice expected = stored;
    // Only the three forced fields are copied over before whole choices are compared, so a change
    // to seconds, names or music would fail.
    expected.backdrop = opened.backdrop;
    expected.scene = opened.scene;
    expected.icons = opened.icons;
    EXPECT_EQ(opened, expected);
}

// Seconds are held within 3 to 9999, offsets within ±0.5 and zoom within 0.4 to 1.5. Angles wrap
// instead of stopping: 750 - 2 × 360 = 30 and -190 + 360 = 170.
TEST(ChoiceRules, StoredValuesAreTakenIntoTheRangesThePanelOffers) {
    struct Row {
        const char* name;
        int64_t seconds;
        std::optional<Place> place;
        std::optional<double> sideDegrees;
        int64_t wantSeconds;
        std::optional<Place> wantPlace;
        std::optional<double> wantDegrees;
    };
    // NaN compares false with everything, so a bare clamp could let it through; it becomes the
    // neutral value, 0 for an offset and 1 for the zoom, and a NaN angle is dropped. Infinity
    // stops at the limit, 0.5.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {"in range", 15, Place{0.1, -0.2, 1.2}, 30, 15, Place{0.1, -0.2, 1.2}, 30},
        {"no seconds", 0, std::nullopt, std::nullopt, 3, std::nullopt, std::nullopt},
        {"a billion seconds", 1000000000, std::nullopt, std::nullopt, 9999, std::nullopt, std::nullopt},
        {"negative seconds", -5, std::nullopt, std::nullopt, 3, std::nullopt, std::nullopt},
        {"out of the frame", 15, Place{4, -9, 1}, std::nullopt, 15, Place{0.5, -0.5, 1}, std::nullopt},
        {"tiny and huge zoom", 15, Place{0, 0.1, 0.01}, std::nullopt, 15, Place{0, 0.1, 0.4}, std::nullopt},
        {"huge zoom", 15, Place{0, 0, 80}, std::nullopt, 15, Place{0, 0, 1.5}, std::nullopt},
        {"not numbers", 15, Place{nan, inf, nan}, std::nullopt, 15, Place{0, 0.5, 1}, std::nullopt},
        {"centred after clamping", 15, Place{nan, nan, nan}, std::nullopt, 15, std::nullopt, std::nullopt},
        {"side turned twice round", 15, std::nullopt, 750, 15, std::nullopt, 30},
        {"side below", 15, std::nullopt, -190, 15, std::nullopt, 170},
        {"side not a number", 15, std::nullopt, nan, 15, std::nullopt, std::nullopt},
    };
    for (const Row& row : rows) {
        Choice c;
        c.seconds = row.seconds;
        c.place = row.place;
        c.sideDegrees = row.sideDegrees;
        const Choice got = choice_rules::clamped(c);
        EXPECT_EQ(got.seconds, row.wantSeconds) << row.name;
        EXPECT_EQ(got.place, row.wantPlace) << row.name;
        ASSERT_EQ(got.sideDegrees.has_value(), row.wantDegrees.has_value()) << row.name;
        if (got.sideDegrees) {
            EXPECT_NEAR(*got.sideDegrees, *row.wantDegrees, 1e-9) << row.name;
        }
    }
}

TEST(ChoiceRules, TypedLengths) {
    struct Row {
        int64_t typed;
        int64_t old;
        int64_t want;
    };
    // A finished entry of zero or less keeps the old length; a positive one is brought into 3 to
    // 9999. So 2 gives 3, but 0 gives back 15.
    const Row rows[] = {{1, 15, 3},
                        {2, 15, 3},
                        {3, 15, 3},
                        {124, 15, 124},
                        {9999, 15, 9999},
                        {10000, 15, 9999},
                        {123456789, 15, 9999},
                        {0, 15, 15},
                        {-4, 25, 25}};
    for (const Row& row : rows)
        EXPECT_EQ(choice_rules::typedSeconds(row.typed, row.old), row.want) << row.typed;

    struct Typing {
        const char* text;
        std::optional<int64_t> want;
    };
    // During typing nothing is corrected: non-digits are dropped, and a number outside 3 to 9999
    // gives no value. Raising a lone 2 to 3 would spoil a 25 being typed. The twenty-digit row is
    // too large for int64_t.
    const Typing typing[] = {{"3", 3},
                             {"25", 25},
                             {"12a4", 124},
                             {"2", std::nullopt},
                             {"10000", std::nullopt},
                             {"", std::nullopt},
                             {"abc", std::nullopt},
                             {"99999999999999999999", std::nullopt},
                             {" 9 9 ", 99}};
    for (const Typing& row : typing)
        EXPECT_EQ(choice_rules::secondsWhileTyping(row.text), row.want) << row.text;
}

TEST(PanelTexts, DecimalInTheUsersLocale) {
    struct Row {
        double value;
        const char* italian;
        const char* english;
    };
    // One decimal below ten, none from ten on, decided before rounding: 9.96 prints as 10,0 but 10
    // as 10. Halves go away from zero, 142.5 to 143 and -2.25 to -2,3.
    const Row rows[] = {{3.5, "3,5", "3.5"},    {1.5625, "1,6", "1.6"}, {0, "0,0", "0.0"},
                        {9.96, "10,0", "10.0"}, {10, "10", "10"},       {37.4, "37", "37"},
                        {18.75, "19", "19"},    {142.5, "143", "143"},  {-2.25, "-2,3", "-2.3"}};
    for (const Row& row : rows) {
        EXPECT_EQ(panel_texts::decimal(row.value, kItalian), row.italian) << row.value;
        EXPECT_EQ(panel_texts::decimal(row.value, kEnglish), row.english) << row.value;
    }
}

// The first two numbers of a span count half days, the third the cuts, each of which takes 0.2 s
// off the time.
TEST(PanelTexts, DurationHintCountsThePlantDaysShownEachSecond) {
    // 20 days over 15 s less the 1.6 s still and 0.6 s of cuts: 1.5625 a second.
    EXPECT_EQ(panel_texts::durationHint({0, 40, 3}, 15, kItalian), "20 giorni, circa 1,6 al secondo");
    // Three seconds with eight cuts leave less than nothing; the divisor is held at half a second.
    EXPECT_EQ(panel_texts::durationHint({0, 40, 8}, 3, kItalian), "20 giorni, circa 40 al secondo");
    // 31 half days are shown as 15 days, but the rate uses the unrounded 15.5: 15.5 / (5 - 1.6) =
    // 4.56, shown as 4.6. Taking 15 would give 4.4.
    EXPECT_EQ(panel_texts::durationHint({10, 41, 0}, 5, kEnglish), "15 giorni, circa 4.6 al secondo");
    EXPECT_EQ(panel_texts::spanLine("Latifoglia", {4, 40, 0}), "Latifoglia · giorno 2 → 20");
    // An odd half day is cut off, 9 / 2 = 4, and cuts are named only when there are some. An empty
    // name still leaves the separator.
    EXPECT_EQ(panel_texts::spanLine("", {0, 9, 2}), " · giorno 0 → 4 · 2 tagli");
}

TEST(PanelTexts, InformationLineWithTheSizeEstimate) {
    TimeLapseOptions colour;
    colour.background = QColor(240, 238, 230);
    EXPECT_EQ(panel_texts::infoLine(colour, 15, kItalian),
              "1080 × 1920, 30 fotogrammi al secondo · H.264 (.mp4) · circa 19 MB\n"
              "Firma Verdany in basso a sinistra");
    const TimeLapseOptions transparent;
    EXPECT_EQ(
        panel_texts::infoLine(transparent, 15, kItalian),
        "1080 × 1920, 30 fotogrammi al secondo · ProRes 4444 (.mov), sfondo trasparente · circa 143 MB\n"
        "Firma Verdany in basso a sinistra");
    TimeLapseOptions square = colour;
    square.format = TimeLapseOptions::Format::square;
    // A fifth of the length and 1080 / 1920 of the area: 19 × 0.2 × 0.5625 is about 2.1, which
    // keeps its decimal for being below ten.
    EXPECT_EQ(panel_texts::infoLine(square, 3, kItalian),
              "1080 × 1080, 30 fotogrammi al secondo · H.264 (.mp4) · circa 2,1 MB\n"
              "Firma Verdany in basso a sinistra");
}

TEST(PanelTexts, SideValueWithTheTrueMinusSign) {
    // The sign is U+2212 and not the keyboard hyphen; the escape makes that visible here.
    EXPECT_EQ(panel_texts::sideValue(-45), "\u221245°");
    EXPECT_EQ(panel_texts::sideValue(0), "0°");
    EXPECT_EQ(panel_texts::sideValue(179.6), "180°");
}

TEST(Placement, DragsStopAtTheFrameAndTheMiddleIsNoPlace) {
    const Size picture{1080, 1920};
    // The smaller ratio wins, 538 / 1920 = 0.280 against 388 / 1080 = 0.359, so the whole picture
    // fits. Drags in view points are divided by this scale and the picture's size to become
    // fractions.
    const double scale = placement::shownScale({388, 538}, picture);
    EXPECT_NEAR(scale, 538.0 / 1920, 1e-12);
    // Far to the right: half the frame's width at most.
    std::optional<Place> place = placement::moved(std::nullopt, {5000, 0}, picture, scale);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->x, 0.5);
    EXPECT_EQ(place->y, 0);
    // Back by exactly as far: the middle at zoom 1, which the choice keeps as no place.
    const double back = -0.5 * scale * picture.width;
    // About 151 view points undo the clamped 0.5; the rest of the 5000 was not remembered.
    EXPECT_EQ(placement::moved(place, {back, 0}, picture, scale), std::nullopt);
    // Upwards is positive y, and the zoom stays.
    place = placement::moved(Place{0, 0, 1.2}, {0, 10}, picture, scale);
    ASSERT_TRUE(place);
    EXPECT_NEAR(place->y, 10 / (scale * 1920), 1e-12);
    EXPECT_EQ(place->zoom, 1.2);
    // A picture without width moves nothing.
    EXPECT_EQ(placement::moved(Place{0.1, 0, 1}, {50, 0}, {0, 0}, 1), (Place{0.1, 0, 1}));
}

TEST(Placement, ScrollZoomsByFactorsWithinTheLimits) {
    // The flag selects the unit: 10 with it weighs as much as 1 without, about 1.041. With an
    // exponential, equal scrolls up and down cancel out.
    EXPECT_NEAR(*placement::scrollFactor(10, true), std::exp(0.04), 1e-12);
    EXPECT_NEAR(*placement::scrollFactor(1, false), std::exp(0.04), 1e-12);
    EXPECT_EQ(placement::scrollFactor(0, true), std::nullopt);
    std::optional<Place> place;
    // Eight steps of exp(-0.12) already lead from 1 to 0.4; the others show that the zoom is held
    // there exactly.
    for (int i = 0; i < 200; ++i)
        place = placement::zoomed(place, placement::zoomOf(place) * *placement::scrollFactor(-3, false));
    EXPECT_EQ(placement::zoomOf(place), 0.4);
    for (int i = 0; i < 200; ++i)
        place = placement::zoomed(place, placement::zoomOf(place) * *placement::scrollFactor(3, false));
    EXPECT_EQ(placement::zoomOf(place), 1.5);
    // Back to zoom 1 in the middle: no place; off the middle it stays.
    EXPECT_EQ(placement::zoomed(Place{0, 0, 1.3}, 1), std::nullopt);
    EXPECT_EQ(placement::zoomed(Place{0.2, 0, 1.3}, 1), (Place{0.2, 0, 1}));
    // Centring keeps the zoom; at zoom 1 nothing is left.
    EXPECT_EQ(placement::centred(Place{0.3, 0.1, 1}), std::nullopt);
    EXPECT_EQ(placement::centred(Place{0.3, 0.1, 1.2}), (Place{0, 0, 1.2}));
}

TEST(Placement, TurningTheFixedSideWraps) {
    // 175 + 15 = 190 passes the half turn and comes back as 190 - 360 = -170; the next call is its
    // mirror.
    EXPECT_EQ(placement::turned(175, 15), -170);
    EXPECT_EQ(placement::turned(-175, -15), 170);
    EXPECT_EQ(placement::turned(0, -10 * 1.5), -15);
    EXPECT_EQ(placement::framePoints("16:9"), (Size{1920, 1080}));
    EXPECT_EQ(placement::framePoints("1:1"), (Size{1080, 1080}));
    // A format the function does not know falls back to the upright frame.
    EXPECT_EQ(placement::framePoints("4:3"), (Size{1080, 1920}));
}

TEST(PlanPercent, EachWholePercentIsSentOnce) {
    PlanPercent percent;
    std::vector<int64_t> sent;
    for (int64_t done = 0; done <= 300; done += 10)
        if (auto p = percent.next(done, 300)) sent.push_back(*p);
    EXPECT_EQ(sent.front(), 0);
    EXPECT_EQ(sent.back(), 100);
    EXPECT_EQ(sent.size(), 31u);
    // Many records: a percentage is not sent twice.
    PlanPercent many;
    int count = 0;
    // 501 calls at 0.2 % a step meet only 101 whole percents, 0 to 100.
    for (int64_t done = 0; done <= 5000; done += 10) count += many.next(done, 5000).has_value();
    EXPECT_EQ(count, 101);
    // Nothing to read counts as 0 %, once.
    PlanPercent none;
    // The first 0 has to get through, so the state before any call must differ from having sent 0.
    EXPECT_EQ(none.next(0, 0), 0);
    EXPECT_EQ(none.next(0, 0), std::nullopt);
}

TEST(TodayDegrees, ViewAnglesWrapIntoHalfATurn) {
    // Radians in, degrees out: 7 - 2π = 0.717 rad is 41.07°, and -4 + 2π = 2.283 rad is 130.8°.
    EXPECT_NEAR(viewDegrees(7), (7 - 2 * M_PI) * 180 / M_PI, 1e-9);
    EXPECT_NEAR(viewDegrees(7), 41.07, 0.01);
    EXPECT_NEAR(viewDegrees(-4), 130.8, 0.05);
    EXPECT_EQ(viewDegrees(0), 0);
    // At 1e300 subtracting 2π changes nothing, being far below the spacing of doubles there, so
    // the wrap needs a remainder and not a loop of subtractions.
    EXPECT_NEAR(viewDegrees(1e300), viewDegrees(std::fmod(1e300, 2 * M_PI)), 1e-6);
    test::TempDir folder;
    EXPECT_EQ(todayDegrees(folder.path()), 0) << "no snapshot";
    std::ofstream(folder.path() / "attuale.json.z") << "not deflate";
    EXPECT_EQ(todayDegrees(folder.path()), 0) << "a damaged snapshot";
}

TEST(PreviewFrame, ACheckerboardShowsWhereTheFilmIsClear) {
    QImage clear(1080, 1920, QImage::Format_ARGB32_Premultiplied);
    clear.fill(Qt::transparent);
    // Cells are counted from the bottom-left corner. With 1920 / 48 = 40 rows, an even number,
    // counting from the top would swap grey and white.
    const QImage shown = previewPicture(clear, true);
    const QRgb grey = QColor::fromRgbF(0.85f, 0.85f, 0.85f).rgb();
    // Cells of 48 (1920 / 40): the bottom-left one grey, its neighbours white.
    EXPECT_EQ(shown.pixel(10, 1919), grey);
    EXPECT_EQ(shown.pixel(10 + 48, 1919), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(10, 1919 - 48), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(10 + 48, 1919 - 48), grey);
    // With a backdrop the frame is shown as it is.
    EXPECT_EQ(previewPicture(clear, false).pixel(10, 1919), clear.pixel(10, 1919));
    // The preview is drawn at the pixels it is shown with, never above the film's.
    EXPECT_NEAR(previewScale(2, {388, 538}, TimeLapseOptions::Format::vertical), 2 * 538.0 / 1920, 1e-12);
    EXPECT_NEAR(previewScale(1, {388, 538}, TimeLapseOptions::Format::horizontal), 388.0 / 1920, 1e-12);
    // 8 × 388 / 1080 would be about 2.9; the scale stops at 1, the film's own pixels.
    EXPECT_EQ(previewScale(8, {388, 538}, TimeLapseOptions::Format::square), 1);
}

}  // namespace
}  // namespace verdany
