/*
 * Checks the sinks that put films on disk, as a video in three codecs or as numbered PNG files,
 * along with the codec options and the music fades. Small synthetic frames go into a sink through
 * add, then finish or cancel ends it, and the result is read back with ffprobe or from the file
 * system. The rule behind many of the cases is that the video is built beside its target under a
 * temporary name: the target changes only when a film is finished, and nothing is left behind.
 * Music is mixed in during finish, and its failure is kept in musicError while the silent video
 * stays.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>

#include <QPainter>

#include "base/atomic_file.h"
#include "media_probe.h"
#include "support/temp_dir.h"
#include "timelapse/aac_stream.h"
#include "timelapse/music_mix.h"
#include "timelapse/png_frames.h"
#include "timelapse/video_frames.h"

namespace verdany::test {
namespace {

namespace fs = std::filesystem;
using Codec = VideoOptions::Codec;

// Kept small so that encoding is quick. Ten frames a second makes durations easy to read: 45
// frames are 4.5 s.
constexpr int kW = 96, kH = 64, kFps = 10;

// Frame `n` of a small test film: a square moving over a half-transparent backdrop.
QImage frame(int n) {
    QImage image(kW, kH, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(20, 120, 40, 128));
    QPainter painter(&image);
    // The remainder keeps the square inside the picture: x runs from 0 to 76 in steps of 4 and
    // starts again at frame 20.
    painter.fillRect(QRect(4 * n % (kW - 16), 20, 16, 16), QColor(230, 200, 30));
    return image;
}

void writeFilm(VideoFrames& video, int frames) {
    for (int n = 0; n < frames; ++n) video.add(frame(n));
    video.finish();
}

std::string readAll(const fs::path& path) {
    // Read as bytes, so a comparison with the old content is exact.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every file in `folder` but the ones named.
std::vector<std::string> strayFiles(const fs::path& folder, const std::vector<std::string>& expected) {
    std::vector<std::string> stray;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Looking for strays is how the tests notice temporary files that a sink didn't remove.
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) stray.push_back(name);
    }
    return stray;
}

// A music track of a sine tone of `seconds`, written with the films' own AAC stream.
fs::path toneTrack(const fs::path& path, double seconds) {
    AVFormatContext* made = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // has to return a path.
    EXPECT_GE(avformat_alloc_output_context2(&made, nullptr, "ipod", path.c_str()), 0);
    AvOutput file(made);
    // The stream is added before the header is written, since the header describes the streams of
    // the file.
    AacStream audio(file.get(), 128'000);
    EXPECT_GE(avio_open(&file->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    EXPECT_GE(avformat_write_header(file.get(), nullptr), 0);
    const auto n = static_cast<size_t>(seconds * AacStream::sampleRate);
    // Stereo samples are interleaved, left then right, so n moments take 2n floats; both channels
    // carry the same 440 Hz tone at half amplitude.
    std::vector<float> samples(n * 2);
    for (size_t i = 0; i < n; ++i)
        samples[2 * i] = samples[2 * i + 1] =
            0.5f *
            static_cast<float>(std::sin(2 * std::numbers::pi * 440 * double(i) / AacStream::sampleRate));
    audio.write(samples.data(), n);
    // The encoder still holds back its last samples; they must be written out before the trailer
    // closes the file.
    audio.finish();
    EXPECT_GE(av_write_trailer(file.get()), 0);
    return path;
}

TEST(VideoOptions, CodecsAndQualities) {
    EXPECT_EQ(VideoOptions::allCodecs.size(), 3u);
    EXPECT_STREQ(VideoOptions::rawValue(Codec::h264), "H.264");
    EXPECT_STREQ(VideoOptions::rawValue(Codec::hevc), "HEVC");
    EXPECT_STREQ(VideoOptions::rawValue(Codec::prores), "ProRes 4444");
    EXPECT_EQ(VideoOptions::codecFromString("ProRes 4444"), Codec::prores);
    // A codec is found by its exact label: "h264" isn't "H.264", so the result is empty instead of
    // a near match.
    EXPECT_FALSE(VideoOptions::codecFromString("h264"));
    EXPECT_STREQ(VideoOptions::rawValue(VideoOptions::Quality::light), "Leggera");
    EXPECT_EQ(VideoOptions::qualityFromString("Media"), VideoOptions::Quality::medium);
    EXPECT_FALSE(VideoOptions::qualityFromString("alta"));
    EXPECT_TRUE(VideoOptions::alpha(Codec::prores));
    // Of the two codecs asked here only ProRes carries transparency, which also goes with its mov
    // container.
    EXPECT_FALSE(VideoOptions::alpha(Codec::hevc));
    EXPECT_STREQ(VideoOptions::fileExtension(Codec::prores), "mov");
    EXPECT_STREQ(VideoOptions::fileExtension(Codec::h264), "mp4");
}

TEST(VideoOptions, BitRatesScaleWithPixelsAndFrames) {
    const VideoOptions h264;
    // 1920×1080 at 30 fps is the reference. Only the number of pixels counts, not which side is
    // longer, and 60 fps doubles the rate; a 1080×1080 picture has 0.5625 of the pixels and so
    // gets 11.25 million bits a second.
    EXPECT_EQ(h264.bitRate(1920, 1080, 30), 20'000'000);
    EXPECT_EQ(h264.bitRate(1080, 1920, 60), 40'000'000);
    EXPECT_EQ(h264.bitRate(1080, 1080, 30), 11'250'000);
    EXPECT_EQ((VideoOptions{.codec = Codec::hevc}).bitRate(1920, 1080, 30), 12'000'000);
    EXPECT_EQ((VideoOptions{.quality = VideoOptions::Quality::medium}).bitRate(1920, 1080, 30), 12'000'000);
    EXPECT_EQ(
        (VideoOptions{.codec = Codec::hevc, .quality = VideoOptions::Quality::light}).bitRate(1920, 1080, 30),
        4'000'000);
    EXPECT_EQ((VideoOptions{.codec = Codec::prores}).bitRate(1920, 1080, 30), 20'000'000);
}

TEST(VideoOptions, SizeEstimates) {
    // Ten seconds at 20 million bits a second are 25 MB, and the estimate is half of that. For
    // HEVC it is 12 of 15 MB, four fifths.
    EXPECT_DOUBLE_EQ(VideoOptions{}.estimatedBytes(1920, 1080, 30, 10), 12'500'000);
    EXPECT_DOUBLE_EQ((VideoOptions{.codec = Codec::hevc}).estimatedBytes(1920, 1080, 30, 10), 12'000'000);
    const VideoOptions prores{.codec = Codec::prores};
    EXPECT_DOUBLE_EQ(prores.estimatedBytes(1920, 1080, 30, 10), 95'000'000);
    // ProRes has one estimate for any quality asked here, so the light setting doesn't make the
    // film look smaller.
    EXPECT_DOUBLE_EQ((VideoOptions{.codec = Codec::prores, .quality = VideoOptions::Quality::light})
                         .estimatedBytes(1920, 1080, 30, 10),
                     95'000'000);
    EXPECT_DOUBLE_EQ(VideoOptions::estimatedPNGBytes(1920, 1080, 10, true), 4'000'000);
    EXPECT_DOUBLE_EQ(VideoOptions::estimatedPNGBytes(1920, 1080, 10, false), 7'500'000);
}

TEST(MusicMix, FadesFollowTheFilmsLength) {
    // A short film gets a quarter of its length as fade-in and a third as fade-out, 0.2 s and
    // 0.2667 s of 0.8 s. Longer films stop at 0.3 s and 1.5 s.
    EXPECT_DOUBLE_EQ(musicFadeIn(0.8), 0.2);
    EXPECT_NEAR(musicFadeOut(0.8), 0.2667, 1e-4);
    EXPECT_DOUBLE_EQ(musicFadeIn(10), 0.3);
    EXPECT_DOUBLE_EQ(musicFadeOut(10), 1.5);
    EXPECT_DOUBLE_EQ(musicGain(0, 10), 0);
    EXPECT_DOUBLE_EQ(musicGain(0.15, 10), 0.5);
    EXPECT_DOUBLE_EQ(musicGain(5, 10), 1);
    // At 9.25 s there are 0.75 s left of a 1.5 s fade-out, so the gain is one half.
    EXPECT_DOUBLE_EQ(musicGain(9.25, 10), 0.5);
    EXPECT_DOUBLE_EQ(musicGain(10, 10), 0);
}

struct CodecCase {
    Codec codec;
    const char* name;
    const char* profile;
    const char* pixels;
};

class VideoCodec : public ::testing::TestWithParam<CodecCase> {};

// A short film in each codec, checked by what ffprobe reads from it.
TEST_P(VideoCodec, WritesWhatPlayersExpect) {
    const CodecCase& c = GetParam();
    TempDir temp;
    // The extension comes from the codec, because ProRes goes into a mov and the others into an
    // mp4.
    const fs::path url = temp / (std::string("film.") + VideoOptions::fileExtension(c.codec));
    VideoFrames video(url, kW, kH, kFps, {.codec = c.codec});
    writeFilm(video, 45);
    EXPECT_EQ(video.count(), 45);
    EXPECT_FALSE(video.musicError());
    EXPECT_TRUE(strayFiles(temp.path(), {url.filename().string()}).empty());

    const nlohmann::json probed = streams(url);
    const nlohmann::json v = stream(probed, "video");
    ASSERT_TRUE(v.is_object()) << probed.dump();
    EXPECT_EQ(v.value("codec_name", ""), c.name);
    EXPECT_EQ(v.value("profile", ""), c.profile);
    EXPECT_EQ(v.value("pix_fmt", ""), c.pixels);
    EXPECT_EQ(v.value("width", 0), kW);
    EXPECT_EQ(v.value("height", 0), kH);
    // The three colour tags are checked one by one: a player that finds one missing may guess it
    // and show shifted colours.
    EXPECT_EQ(v.value("color_primaries", ""), "bt709");
    EXPECT_EQ(v.value("color_transfer", ""), "bt709");
    EXPECT_EQ(v.value("color_space", ""), "bt709");
    EXPECT_EQ(v.value("nb_read_frames", ""), "45");
    EXPECT_DOUBLE_EQ(std::stod(v.value("duration", "0")), 4.5);
    if (c.codec == Codec::hevc) {
        // Apple's players expect HEVC in an mp4 under this tag and may refuse the file under the
        // other common one, hev1.
        EXPECT_EQ(v.value("codec_tag_string", ""), "hvc1");
    }
    EXPECT_FALSE(stream(probed, "audio").is_object());

    // Frame n at n / fps, and a key frame at least every two seconds.
    std::vector<Packet> packets = videoPackets(url);
    ASSERT_EQ(packets.size(), 45u);
    // The time base reads as "1/N", and cutting off its first two characters leaves N, the ticks
    // in a second.
    const auto [num, den] = std::pair{1, std::stoi(v.value("time_base", "1/1").substr(2))};
    // Packets lie in the file in decoding order, which differs from showing order when frames
    // refer to later ones, so they are sorted before being numbered.
    std::sort(packets.begin(), packets.end(), [](const Packet& a, const Packet& b) { return a.pts < b.pts; });
    int64_t lastKey = -1000;
    for (size_t n = 0; n < packets.size(); ++n) {
        // Multiplying by the frame rate avoids a division: with N = 10240, frame 3 sits at tick
        // 3072, and 3072 × 10 equals 3 × 10240.
        EXPECT_EQ(packets[n].pts * kFps, int64_t(n) * den / num) << n;
        if (packets[n].key) {
            // The gap is counted from the key frame before this one, or from frame 0 for the
            // first, and may be 20 frames at most.
            EXPECT_LE(int64_t(n) - std::max<int64_t>(lastKey, 0), 2 * kFps) << n;
            lastKey = int64_t(n);
        }
    }
    EXPECT_TRUE(packets[0].key);
}

// The codec's name becomes the end of the test's name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Codecs, VideoCodec,
                         ::testing::Values(CodecCase{Codec::h264, "h264", "High", "yuv420p"},
                                           CodecCase{Codec::hevc, "hevc", "Main", "yuv420p"},
                                           // FFmpeg decodes ProRes 4444 at 12 bits, alpha included.
                                           CodecCase{Codec::prores, "prores", "4444", "yuva444p12le"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoFrames, ProResKeepsStraightAlpha) {
    TempDir temp;
    const fs::path url = temp / "alpha.mov";
    QImage image(kW, kH, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    // Half-transparent red, premultiplied as every frame comes: (128, 0, 0, 128).
    QPainter(&image).fillRect(QRect(0, 0, kW / 2, kH), QColor(255, 0, 0, 128));
    // Confirms that the source really is premultiplied; with straight red at 255 here the check
    // after decoding would prove nothing.
    ASSERT_EQ(qRed(image.pixel(4, 4)), 128);
    ASSERT_EQ(qAlpha(image.pixel(4, 4)), 128);
    VideoFrames video(url, kW, kH, kFps, {.codec = Codec::prores});
    video.add(image);
    video.finish();
    const QByteArray rgba = firstFrameRGBA(url);
    // One frame of 96 × 64 pixels at four bytes each; a size that fits makes the indexing below
    // valid.
    ASSERT_EQ(rgba.size(), kW * kH * 4);
    // The bytes are stored as signed chars, so they are cast before comparing; 128 would otherwise
    // read as -128.
    const auto at = [&](int x, int y, int channel) { return uint8_t(rgba[(y * kW + x) * 4 + channel]); };
    // Decoded as FFmpeg and the players read ProRes 4444: straight colour beside the alpha.
    EXPECT_NEAR(at(10, 10, 0), 255, 3);
    EXPECT_NEAR(at(10, 10, 1), 0, 3);
    EXPECT_NEAR(at(10, 10, 3), 128, 2);
    EXPECT_EQ(at(kW - 4, 10, 3), 0);
}

TEST(VideoFrames, MusicIsMixedInAndTheVideoCopied) {
    TempDir temp;
    const fs::path plain = temp / "plain.mp4", music = temp / "music.mp4";
    const fs::path track = fs::path(VERDANY_MUSIC_DIR) / "Mattino.m4a";
    ASSERT_TRUE(fs::exists(track));
    VideoFrames silent(plain, kW, kH, kFps, {});
    // The same 25 frames are written without and with music, so that the two video streams can be
    // compared packet by packet.
    writeFilm(silent, 25);
    VideoFrames withMusic(music, kW, kH, kFps, {.music = track});
    writeFilm(withMusic, 25);
    EXPECT_FALSE(withMusic.musicError()) << withMusic.musicError()->what();

    const nlohmann::json probed = streams(music);
    const nlohmann::json a = stream(probed, "audio");
    ASSERT_TRUE(a.is_object()) << probed.dump();
    EXPECT_EQ(a.value("codec_name", ""), "aac");
    EXPECT_EQ(a.value("sample_rate", ""), "48000");
    EXPECT_EQ(a.value("channels", 0), 2);
    // The sound is cut to the film's 2.5 s. AAC works in blocks of 1024 samples, about 21 ms at
    // 48000 Hz, so the end can't match exactly.
    EXPECT_NEAR(std::stod(a.value("duration", "0")), 2.5, 0.05);
    const nlohmann::json v = stream(probed, "video");
    EXPECT_EQ(v.value("nb_read_frames", ""), "25");
    EXPECT_EQ(v.value("color_primaries", ""), "bt709");
    // The pictures pass through untouched.
    const auto hashes = [](const fs::path& file) {
        return probe(
            file, {"-select_streams", "v:0", "-show_data_hash", "MD5", "-show_entries", "packet=data_hash"});
    };
    // Equal hashes of the packets mean that the pictures were copied as encoded; a second encoding
    // would cost quality and change the bytes.
    EXPECT_EQ(hashes(music), hashes(plain));
    EXPECT_TRUE(strayFiles(temp.path(), {"plain.mp4", "music.mp4"}).empty());
}

TEST(VideoFrames, ShortMusicIsRepeatedAndFaded) {
    TempDir temp;
    // The tone lasts 0.4 s and the film 1.5 s, so it has to be played four times, the last time in
    // part.
    const fs::path track = toneTrack(temp / "tone.m4a", 0.4);
    const fs::path url = temp / "film.mp4";
    VideoFrames video(url, kW, kH, kFps, {.music = track});
    writeFilm(video, 15);
    ASSERT_FALSE(video.musicError()) << video.musicError()->what();
    const std::vector<int16_t> samples = monoSamples(url);
    // Fatal on purpose: the loudness checks below index up to almost a second into the samples.
    ASSERT_GT(samples.size(), 48000u);
    EXPECT_NEAR(double(samples.size()) / 48000, 1.5, 0.05);
    // The root mean square over a span of seconds, as a share of full scale. The end of the span
    // is held to the samples there are, since the track may stop a little before 1.5 s.
    const auto loudness = [&](double from, double to) {
        double sum = 0;
        const auto a = size_t(from * 48000), b = std::min(samples.size(), size_t(to * 48000));
        for (size_t i = a; i < b; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / double(b - a)) / 32768;
    };
    // The tone of 0.4 s sounds on after its end, at full volume between the fades.
    EXPECT_GT(loudness(0.5, 0.6), 0.25);
    // A film of 1.5 s fades in until 0.3 s and out from 1.0 s, so both spans lie between the
    // fades. A sine of amplitude 0.5 has a loudness of about 0.35, well over 0.25, while a gap
    // between two repeats would pull it down.
    EXPECT_GT(loudness(0.85, 0.95), 0.25);
    EXPECT_LT(loudness(0, 0.02), loudness(0.5, 0.6) / 4);
    EXPECT_LT(loudness(1.47, 1.5), loudness(0.5, 0.6) / 4);
}

TEST(VideoFrames, MusicThatCannotBeMixedLeavesTheVideo) {
    TempDir temp;
    const fs::path pictures = temp / "pictures.mp4";
    // A film without music serves twice: as a valid media file, and further down as a track with
    // no sound in it.
    VideoFrames only(pictures, kW, kH, kFps, {});
    writeFilm(only, 5);
    struct Case {
        const char* name;
        fs::path track;
        const char* ends;
    };
    const Case cases[] = {
        {"a track of 0.08 s", toneTrack(temp / "short.m4a", 0.08), "musica short.m4a: troppo corta"},
        {"a file with no sound", pictures, "musica pictures.mp4: nessun suono nel file"},
        {"no file at all", temp / "missing.m4a", "musica missing.m4a: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one target, so from the second on the film also replaces a finished one.
        const fs::path url = temp / "film.mp4";
        VideoFrames video(url, kW, kH, kFps, {.music = c.track});
        // finish returns normally although the music fails: the pictures are worth keeping, and
        // the reason is left in musicError for the caller to show.
        writeFilm(video, 8);
        ASSERT_TRUE(video.musicError());
        EXPECT_EQ(video.musicError()->description(), std::string("Non riesco a scrivere: ") + c.ends);
        const nlohmann::json probed = streams(url);
        EXPECT_EQ(stream(probed, "video").value("nb_read_frames", ""), "8");
        // The film holds no empty or half-written sound stream after the failure.
        EXPECT_FALSE(stream(probed, "audio").is_object());
    }
    EXPECT_TRUE(strayFiles(temp.path(), {"pictures.mp4", "short.m4a", "film.mp4"}).empty());
}

TEST(VideoFrames, NoFramesRunNoMusic) {
    TempDir temp;
    VideoFrames video(temp / "empty.mp4", kW, kH, kFps, {.music = temp / "missing.m4a"});
    // The missing track would leave an error if it were opened; none shows that the music step is
    // skipped when there are no frames.
    video.finish();
    EXPECT_FALSE(video.musicError());
}

TEST(VideoFrames, AnUnfinishedFilmNeverTouchesTheFileThere) {
    TempDir temp;
    const fs::path url = temp / "film.mp4";
    std::ofstream(url) << "the film of yesterday";
    {
        VideoFrames video(url, kW, kH, kFps, {});
        for (int n = 0; n < 5; ++n) video.add(frame(n));
        video.cancel();
        // A second cancel must do nothing, since a maker that cancels and a caller that cleans up
        // may both call it.
        video.cancel();
    }
    EXPECT_EQ(readAll(url), "the film of yesterday");
    {
        VideoFrames abandoned(url, kW, kH, kFps, {});  // dropped without finish or cancel
        abandoned.add(frame(0));
    }
    // The destructor alone has to clear up here, which is why the film sits in a block of its own.
    EXPECT_EQ(readAll(url), "the film of yesterday");
    EXPECT_TRUE(strayFiles(temp.path(), {"film.mp4"}).empty());

    // Cancelled while the music is mixed in: the old file stays as well.
    int asked = 0;
    VideoFrames mixing(url, kW, kH, kFps, {.music = fs::path(VERDANY_MUSIC_DIR) / "Serra.m4a"},
                       [&] { return ++asked > 2; });
    for (int n = 0; n < 20; ++n) mixing.add(frame(n));
    try {
        mixing.finish();
        ADD_FAILURE() << "not cancelled";
    } catch (const TimeLapseError& error) {
        EXPECT_EQ(error.kind(), TimeLapseError::Kind::cancelled);
    }
    // Calling cancel after a finish that threw is the order a film maker uses, and it must leave
    // the old file in place too.
    mixing.cancel();
    EXPECT_EQ(readAll(url), "the film of yesterday");
    EXPECT_TRUE(strayFiles(temp.path(), {"film.mp4"}).empty());

    // A finished film replaces it, and a cancel afterwards keeps the new film.
    VideoFrames done(url, kW, kH, kFps, {});
    writeFilm(done, 3);
    // Once finished, the file belongs to the user; a cancel that comes late has nothing of its own
    // left to remove.
    done.cancel();
    EXPECT_EQ(stream(streams(url), "video").value("nb_read_frames", ""), "3");
}

// Whatever waits at the films' temporary names beside the film (a link planted there, a stray file) is
// neither written through nor written over: the film takes a name with nothing at it.
TEST(VideoFrames, WhatWaitsAtTheTemporaryNamesIsNeverWrittenThrough) {
    TempDir temp;
    TempDir elsewhere;
    const fs::path url = temp / "film.mp4";
    const fs::path target = elsewhere / "bersaglio";
    std::ofstream(target) << "not the film";
    // Fills the names that this process would use for serials 0 to 399, with links on even numbers
    // and plain files on odd ones. The process id is part of the name, so it has to be our own.
    for (unsigned long long serial = 0; serial < 400; ++serial) {
        const fs::path name = temp / atomicTemporaryName(url, static_cast<long>(getpid()), serial);
        if (serial % 2 == 0)
            fs::create_symlink(target, name);
        else
            std::ofstream(name) << "stray";
    }
    // Music is asked for so that the mixing step, which writes an output too, runs among the
    // occupied names as well.
    VideoFrames video(url, kW, kH, kFps, {.music = fs::path(VERDANY_MUSIC_DIR) / "Mattino.m4a"});
    writeFilm(video, 10);
    EXPECT_FALSE(video.musicError()) << video.musicError()->what();
    // Had a film been written through one of the links, this file outside the folder would hold
    // its bytes.
    EXPECT_EQ(readAll(target), "not the film");
    EXPECT_EQ(stream(streams(url), "video").value("nb_read_frames", ""), "10");
    // symlink_status looks at the entry itself without following it, so this also rules out that
    // the film's own path has become a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(url)));
}

// The output FFmpeg writes is a new file made exclusively; anything at the name makes it fail untouched.
TEST(VideoFrames, ANewOutputIsNeverOpenedOverWhatIsThere) {
    TempDir temp;
    const fs::path target = temp / "bersaglio";
    std::ofstream(target) << "kept";
    const struct {
        std::string what;
        // Puts the obstacle of the row at the path it is given. A pipe is among them because
        // opening one for writing can wait for a reader; an exclusive creation fails at once
        // instead.
        std::function<void(const fs::path&)> plant;
    } rows[] = {
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(target, at); }},
        {"a link to nowhere", [&](const fs::path& at) { fs::create_symlink(temp / "nessuno", at); }},
        {"a file", [&](const fs::path& at) { std::ofstream(at) << "kept"; }},
        {"a pipe", [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    int n = 0;
    for (const auto& row : rows) {
        const fs::path at = temp / ("uscita" + std::to_string(n++));
        row.plant(at);
        AVIOContext* pb = nullptr;
        // Exclusive creation refuses any existing name, even a link that points to nothing, so the
        // four rows end in the same error.
        EXPECT_EQ(openNewOutput(&pb, at), AVERROR(EEXIST)) << row.what;
        EXPECT_EQ(pb, nullptr) << row.what;
        EXPECT_EQ(readAll(target), "kept") << row.what;
    }
    // The dangling link's target must not have been created by opening through it.
    EXPECT_FALSE(fs::exists(temp / "nessuno"));
    const fs::path fresh = temp / "nuovo";
    AVIOContext* pb = nullptr;
    ASSERT_EQ(openNewOutput(&pb, fresh), 0);
    avio_write(pb, reinterpret_cast<const unsigned char*>("film"), 4);
    // Closing writes out the buffered bytes, so the content can be read only after this.
    EXPECT_EQ(avio_closep(&pb), 0);
    EXPECT_EQ(readAll(fresh), "film");
}

TEST(VideoFrames, AFolderThatCannotBeWrittenIsAWriteError) {
    TempDir temp;
    try {
        // The constructor itself must throw, before a frame is drawn, so a folder that isn't there
        // is noticed early.
        VideoFrames video(temp / "no such folder" / "film.mp4", kW, kH, kFps, {});
        ADD_FAILURE();
    } catch (const TimeLapseError& error) {
        EXPECT_EQ(error.kind(), TimeLapseError::Kind::write);
        // The detail names the film, so the message shown tells which file couldn't be written.
        EXPECT_NE(error.detail().find("film.mp4"), std::string::npos);
    }
}

TEST(PNGFrames, NumbersItsFramesFromOne) {
    TempDir temp;
    // Neither "a" nor "b" exists yet; the sink makes the missing folders itself.
    PNGFrames frames(temp / "a" / "b");
    for (int n = 0; n < 3; ++n) frames.add(frame(n));
    frames.finish();
    EXPECT_EQ(frames.count(), 3);
    for (const char* name : {"fotogramma-00001.png", "fotogramma-00002.png", "fotogramma-00003.png"})
        EXPECT_EQ(QImage(QString::fromStdString((temp / "a" / "b" / name).string())).size(), QSize(kW, kH))
            << name;
}

TEST(PNGFrames, AFailedFrameKeepsItsNumber) {
    TempDir temp;
    PNGFrames frames(temp / "f");
    frames.add(frame(0));
    // A folder can't be opened as a file, which makes exactly this frame fail while the ones
    // around it succeed.
    fs::create_directory(frames.frameURL(2));  // a folder where frame 2 would go
    EXPECT_THROW(frames.add(frame(1)), TimeLapseError);
    frames.add(frame(2));
    // The count covers the failed frame too. Otherwise the next picture would take number 2 and
    // the gap would be hidden.
    EXPECT_EQ(frames.count(), 3);
    EXPECT_TRUE(fs::exists(temp / "f" / "fotogramma-00003.png"));
}

TEST(PNGFrames, CancelLeavesNoPartialFolder) {
    TempDir temp;
    {
        PNGFrames frames(temp / "new");
        frames.add(frame(0));
        frames.add(frame(1));
        frames.cancel();
    }
    // The sink made this folder, so cancelling takes it away along with its two frames.
    EXPECT_FALSE(fs::exists(temp / "new"));
    fs::create_directory(temp / "old");
    std::ofstream(temp / "old" / "mine.txt") << "kept";
    PNGFrames into(temp / "old");
    into.add(frame(0));
    into.cancel();
    // This folder was there before, so it stays with what the user had in it, and only the sink's
    // own frame is removed.
    EXPECT_TRUE(fs::exists(temp / "old" / "mine.txt"));
    EXPECT_FALSE(fs::exists(temp / "old" / "fotogramma-00001.png"));
}

}  // namespace
}  // namespace verdany::test
