#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <nlohmann/json.hpp>

namespace verdany::test {

// Runs a program with its arguments and gives its standard output; empty when it fails.
inline QByteArray runProgram(const char* program, const QStringList& arguments) {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "timelapse-tests";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}

// What ffprobe says of a file, as JSON.
inline nlohmann::json probe(const std::filesystem::path& file, const QStringList& what) {
    const QByteArray out = runProgram(
        VERDANY_FFPROBE, QStringList{"-v", "error", "-of", "json"} + what + QStringList{file.c_str()});
    if (out.isEmpty()) return nlohmann::json::object();
    return nlohmann::json::parse(out.toStdString(), nullptr, false);
}

// The streams of a file with the frames counted.
inline nlohmann::json streams(const std::filesystem::path& file) {
    return probe(file, {"-count_frames", "-show_streams", "-show_format"});
}

// The first stream of a kind ("video" or "audio"), or null.
inline nlohmann::json stream(const nlohmann::json& probed, const std::string& kind) {
    for (const auto& s : probed.value("streams", nlohmann::json::array()))
        if (s.value("codec_type", "") == kind) return s;
    return nullptr;
}

// The video packets' presentation times (in stream time base units) and key flags, in file order.
struct Packet {
    int64_t pts = 0;
    bool key = false;
};
inline std::vector<Packet> videoPackets(const std::filesystem::path& file) {
    const nlohmann::json out = probe(file, {"-select_streams", "v:0", "-show_entries", "packet=pts,flags"});
    std::vector<Packet> packets;
    for (const auto& p : out.value("packets", nlohmann::json::array()))
        packets.push_back(
            {p.value("pts", int64_t{0}), p.value("flags", std::string()).find('K') != std::string::npos});
    return packets;
}

// The first video frame decoded as straight RGBA bytes.
inline QByteArray firstFrameRGBA(const std::filesystem::path& file) {
    return runProgram(VERDANY_FFMPEG, {"-v", "error", "-i", file.c_str(), "-frames:v", "1", "-f", "rawvideo",
                                       "-pix_fmt", "rgba", "-"});
}

// The sound decoded as 48 kHz mono 16-bit samples.
inline std::vector<int16_t> monoSamples(const std::filesystem::path& file) {
    const QByteArray raw = runProgram(VERDANY_FFMPEG, {"-v", "error", "-i", file.c_str(), "-vn", "-ac", "1",
                                                       "-ar", "48000", "-f", "s16le", "-"});
    std::vector<int16_t> samples(static_cast<size_t>(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

}  // namespace verdany::test
