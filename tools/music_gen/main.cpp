// Writes the music tracks the films offer into the "musica" folder of the texture folder: short pieces
// played by a small synthesizer of our own, each a whole number of bars so that it repeats without a
// seam under a longer film.
//   verdany_music_gen <music folder>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "timelapse/aac_stream.h"
#include "timelapse/av_handles.h"

namespace {

using verdany::AacStream;

constexpr int kRate = AacStream::sampleRate;

// A stereo piece being played, as interleaved samples.
class Piece {
public:
    explicit Piece(double seconds)
        : frames_(static_cast<size_t>(std::lround(seconds * kRate))), samples_(frames_ * 2) {}

    size_t frames() const { return frames_; }
    const std::vector<float>& samples() const { return samples_; }

    // One note: partials of the fundamental as (multiple, level), a short attack and an exponential
    // decay, placed between the speakers by `pan` (-1 left, +1 right). A note past the end wraps to
    // the start, as it would ring on when the piece repeats.
    void note(double start, double midi, double length, double level, double pan, double decay,
              const std::vector<std::pair<double, double>>& partials, double attack = 0.006) {
        const double frequency = 440 * std::pow(2.0, (midi - 69) / 12);
        const double left = level * std::sqrt((1 - pan) / 2), right = level * std::sqrt((1 + pan) / 2);
        const auto first = static_cast<size_t>(std::lround(start * kRate));
        const auto count = static_cast<size_t>(length * kRate);
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / kRate;
            double envelope = std::exp(-t / decay) * std::min(1.0, t / attack);
            // The last twentieth of a second fades out, so that no note stops with a click.
            envelope *= std::min(1.0, (length - t) / 0.05);
            double value = 0;
            for (const auto& [multiple, partLevel] : partials)
                value += partLevel * std::sin(2 * std::numbers::pi * frequency * multiple * t);
            const size_t at = ((first + i) % frames_) * 2;
            samples_[at] += static_cast<float>(value * envelope * left);
            samples_[at + 1] += static_cast<float>(value * envelope * right);
        }
    }

    // A feedback echo of `delay` seconds, crossing sides, wrapping round the end like the notes.
    void echo(double delay, double feedback, int repeats) {
        const auto shift = static_cast<size_t>(std::lround(delay * kRate));
        std::vector<float> dry = samples_;
        double gain = feedback;
        for (int r = 1; r <= repeats; ++r, gain *= feedback) {
            for (size_t i = 0; i < frames_; ++i) {
                const size_t to = ((i + shift * size_t(r)) % frames_) * 2;
                const bool cross = r % 2 == 1;
                samples_[to] += static_cast<float>(gain * dry[i * 2 + (cross ? 1 : 0)]);
                samples_[to + 1] += static_cast<float>(gain * dry[i * 2 + (cross ? 0 : 1)]);
            }
        }
    }

    // Scales the loudest sample to `peak`.
    void normalize(double peak) {
        float loudest = 0;
        for (float s : samples_) loudest = std::max(loudest, std::abs(s));
        if (loudest > 0)
            for (float& s : samples_) s = static_cast<float>(s * peak / loudest);
    }

private:
    size_t frames_;
    std::vector<float> samples_;
};

const std::vector<std::pair<double, double>> kPiano{{1, 1}, {2, 0.35}, {3, 0.12}, {4, 0.05}};
const std::vector<std::pair<double, double>> kBass{{1, 1}, {2, 0.2}};
const std::vector<std::pair<double, double>> kMarimba{{1, 1}, {3.99, 0.22}, {9.9, 0.04}};
const std::vector<std::pair<double, double>> kPad{{1, 1}, {1.004, 0.8}, {2, 0.15}};

// Morning light: a slow arpeggio over four chords, with a round bass.
Piece morning() {
    const double beat = 60.0 / 92;
    const std::vector<std::vector<double>> chords{{48, 55, 59, 64, 67, 71},
                                                  {45, 52, 55, 60, 64, 67},
                                                  {41, 48, 52, 57, 60, 64},
                                                  {43, 50, 55, 59, 62, 67}};
    const int bars = 8;
    Piece piece(bars * 4 * beat);
    const int order[] = {0, 1, 2, 3, 4, 5, 4, 2};
    for (int bar = 0; bar < bars; ++bar) {
        const std::vector<double>& chord = chords[static_cast<size_t>(bar % 4)];
        const double start = bar * 4 * beat;
        piece.note(start, chord[0] - 12, 4 * beat, 0.32, 0, 1.6, kBass, 0.02);
        for (int step = 0; step < 8; ++step) {
            const double midi =
                chord[static_cast<size_t>(order[step] % 6)] + 12 * (order[step] >= 3 && bar % 2 == 1);
            piece.note(start + step * beat / 2, midi, 1.6, 0.2 - 0.012 * step, step % 2 ? 0.35 : -0.35, 0.55,
                       kPiano);
        }
    }
    piece.echo(beat * 0.75, 0.3, 3);
    piece.normalize(0.7);
    return piece;
}

// In the greenhouse: a light marimba tune in a minor pentatonic over a soft pad.
Piece greenhouse() {
    const double beat = 60.0 / 112;
    const int bars = 8;
    Piece piece(bars * 4 * beat);
    const double scale[] = {62, 65, 67, 69, 72, 74, 77, 79};
    const int tune[] = {0, 2, 4, 3, 2, 4, 5, 4, 1, 3, 4, 6, 5, 4, 2, 3};
    const std::vector<std::vector<double>> pads{
        {50, 57, 62, 65}, {46, 53, 58, 62}, {48, 55, 60, 64}, {45, 52, 57, 60}};
    for (int bar = 0; bar < bars; ++bar) {
        const double start = bar * 4 * beat;
        for (double midi : pads[static_cast<size_t>(bar % 4)])
            piece.note(start, midi, 4 * beat, 0.07, midi < 55 ? -0.2 : 0.2, 6, kPad, 0.4);
        for (int step = 0; step < 8; ++step) {
            const int index = tune[(bar % 2) * 8 + step];
            if (bar % 4 == 3 && step >= 6) continue;  // a breath at the end of each phrase
            const double midi = scale[index] + (bar >= 4 && step % 4 == 0 ? 12 : 0);
            piece.note(start + step * beat / 2, midi, 0.9, step % 2 ? 0.17 : 0.22, (index - 3.5) / 8, 0.22,
                       kMarimba, 0.002);
        }
    }
    piece.echo(beat / 2, 0.22, 2);
    piece.normalize(0.7);
    return piece;
}

// Encodes `piece` as AAC in an ".m4a" file.
void writeTrack(const Piece& piece, const std::filesystem::path& path) {
    AVFormatContext* made = nullptr;
    if (avformat_alloc_output_context2(&made, nullptr, "ipod", path.c_str()) < 0)
        throw std::runtime_error("nessun formato m4a");
    verdany::AvOutput file(made);
    AacStream audio(file.get(), 160'000);
    if (const int opened = avio_open(&file->pb, path.c_str(), AVIO_FLAG_WRITE); opened < 0)
        throw std::runtime_error(path.string() + ": " + verdany::avErrorText(opened));
    if (avformat_write_header(file.get(), nullptr) < 0) throw std::runtime_error("intestazione");
    audio.write(piece.samples().data(), piece.frames());
    audio.finish();
    if (av_write_trailer(file.get()) < 0 || avio_closep(&file->pb) < 0)
        throw std::runtime_error(path.string() + ": scrittura");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <music folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    try {
        std::filesystem::create_directories(folder);
        writeTrack(morning(), folder / "Mattino.m4a");
        writeTrack(greenhouse(), folder / "Serra.m4a");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
