#include "timelapse/music_mix.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "timelapse/aac_stream.h"
#include "timelapse/av_handles.h"
#include "timelapse/time_lapse_error.h"
#include "timelapse/track_decoder.h"

namespace verdany {

namespace {

constexpr int64_t kAudioBitRate = 192'000;
// Music of no more than a tenth of a second is too short to be repeated under a film.
constexpr size_t kShortest = AacStream::sampleRate / 10;
constexpr size_t kChunk = 4096;

// Removes a file being written unless it was completed.
class Unfinished {
public:
    explicit Unfinished(std::filesystem::path path) : path_(std::move(path)) {}
    ~Unfinished() {
        if (done_) return;
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    Unfinished(const Unfinished&) = delete;
    Unfinished& operator=(const Unfinished&) = delete;
    void done() { done_ = true; }

private:
    std::filesystem::path path_;
    bool done_ = false;
};

// The music repeated back to back from its start, as long as it is asked for. Every pass gives at
// least one sample or ends the music, so filling a film's length always comes to an end.
class LoopedTrack {
public:
    LoopedTrack(TrackDecoder& track, std::vector<float> lead) : track_(track), lead_(std::move(lead)) {}

    // Fills `frames` samples per channel; throws `std::runtime_error` when a pass gives no sound.
    void read(float* out, size_t frames) {
        size_t done = 0;
        while (done < frames) {
            if (leadTaken_ < lead_.size()) {
                const size_t n = std::min(frames - done, (lead_.size() - leadTaken_) / AacStream::channels);
                std::copy_n(lead_.begin() + static_cast<std::ptrdiff_t>(leadTaken_), n * AacStream::channels,
                            out + done * AacStream::channels);
                leadTaken_ += n * AacStream::channels;
                passSamples_ += n;
                done += n;
                continue;
            }
            const size_t got = track_.read(out + done * AacStream::channels, frames - done);
            done += got;
            passSamples_ += got;
            if (got > 0) continue;
            // A pass that yields nothing, as a damaged file might after seeking, ends the music.
            if (passSamples_ == 0) throw std::runtime_error("nessun suono nel file");
            passSamples_ = 0;
            track_.rewind();
        }
    }

private:
    TrackDecoder& track_;
    std::vector<float> lead_;  // the track's first samples, read to measure it
    size_t leadTaken_ = 0;
    size_t passSamples_ = 0;
};

}  // namespace

double musicFadeIn(double seconds) {
    return std::min(0.25 * seconds, 0.3);
}

double musicFadeOut(double seconds) {
    return std::min(seconds / 3, 1.5);
}

double musicGain(double t, double seconds) {
    const double in = musicFadeIn(seconds), out = musicFadeOut(seconds);
    double gain = 1;
    if (in > 0 && t < in) gain *= std::max(t, 0.0) / in;
    if (out > 0 && t > seconds - out) gain *= std::max(seconds - t, 0.0) / out;
    return std::clamp(gain, 0.0, 1.0);
}

void addMusic(const MusicMix& mix) {
    quietFFmpeg();
    const std::string prefix = "musica " + mix.music.filename().string() + ": ";
    const auto fail = [&](const std::string& reason) { return TimeLapseError::write(prefix + reason); };
    const auto check = [&](int code, const char* reason = nullptr) {
        if (code < 0) throw fail(reason ? reason : avErrorText(code));
    };
    const auto stopIfAsked = [&] {
        if (mix.cancelled && mix.cancelled()) throw TimeLapseError::cancelled();
    };
    Unfinished output(mix.output);

    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, mix.video.c_str(), nullptr, nullptr));
    AvInput video(opened);
    check(avformat_find_stream_info(video.get(), nullptr));
    const int videoIndex = av_find_best_stream(video.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0) throw fail("video senza immagini");
    const AVStream* videoIn = video->streams[videoIndex];

    std::unique_ptr<TrackDecoder> decoder;
    try {
        decoder = std::make_unique<TrackDecoder>(mix.music);
    } catch (const std::runtime_error& error) {
        throw fail(error.what());
    }
    // The first tenth of a second and a sample tell a track long enough from one too short.
    std::vector<float> lead((kShortest + 1) * AacStream::channels);
    size_t leadFrames = 0;
    while (leadFrames <= kShortest) {
        const size_t got =
            decoder->read(lead.data() + leadFrames * AacStream::channels, kShortest + 1 - leadFrames);
        if (got == 0) break;
        leadFrames += got;
    }
    if (leadFrames <= kShortest) throw fail("troppo corta");
    lead.resize(leadFrames * AacStream::channels);
    LoopedTrack music(*decoder, std::move(lead));

    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, nullptr, mix.container.c_str(), mix.output.c_str()),
          "formato");
    AvOutput file(made);
    AVStream* videoOut = avformat_new_stream(file.get(), nullptr);
    if (videoOut == nullptr) throw fail("formato");
    check(avcodec_parameters_copy(videoOut->codecpar, videoIn->codecpar), "formato");
    videoOut->time_base = videoIn->time_base;
    std::unique_ptr<AacStream> audio;
    try {
        audio = std::make_unique<AacStream>(file.get(), kAudioBitRate);
    } catch (const std::runtime_error& error) {
        throw fail(error.what());
    }
    check(openNewOutput(&file->pb, mix.output));
    check(avformat_write_header(file.get(), nullptr), "formato");

    const auto totalSamples = static_cast<int64_t>(std::llround(mix.seconds * AacStream::sampleRate));
    std::vector<float> chunk(kChunk * AacStream::channels);
    // Sound up to `until` samples, faded by its time in the film.
    const auto soundUntil = [&](int64_t until) {
        until = std::min(until, totalSamples);
        while (audio->samples() < until) {
            stopIfAsked();
            const int64_t at = audio->samples();
            const auto n = static_cast<size_t>(std::min<int64_t>(kChunk, until - at));
            try {
                music.read(chunk.data(), n);
            } catch (const std::runtime_error& error) {
                throw fail(error.what());
            }
            for (size_t k = 0; k < n; ++k) {
                const auto gain = static_cast<float>(
                    musicGain(double(at + int64_t(k)) / AacStream::sampleRate, mix.seconds));
                chunk[2 * k] *= gain;
                chunk[2 * k + 1] *= gain;
            }
            try {
                audio->write(chunk.data(), n);
            } catch (const std::runtime_error& error) {
                throw fail(error.what());
            }
        }
    };

    AvPacket packet(av_packet_alloc());
    if (!packet) throw fail("memoria");
    while (av_read_frame(video.get(), packet.get()) >= 0) {
        stopIfAsked();
        if (packet->stream_index != videoIndex) {
            av_packet_unref(packet.get());
            continue;
        }
        // The sound runs half a second ahead of the pictures, so that the file interleaves them closely.
        const int64_t at = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        if (at != AV_NOPTS_VALUE)
            soundUntil(av_rescale_q(at, videoIn->time_base, {1, AacStream::sampleRate}) +
                       AacStream::sampleRate / 2);
        av_packet_rescale_ts(packet.get(), videoIn->time_base, videoOut->time_base);
        packet->stream_index = videoOut->index;
        packet->pos = -1;
        check(av_interleaved_write_frame(file.get(), packet.get()));
    }
    soundUntil(totalSamples);
    try {
        audio->finish();
    } catch (const std::runtime_error& error) {
        throw fail(error.what());
    }
    check(av_write_trailer(file.get()));
    check(avio_closep(&file->pb));
    output.done();
}

}  // namespace verdany
