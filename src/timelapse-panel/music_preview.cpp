/*
 * Decodes a whole track into memory on a pool thread, then plays it on the main thread from a
 * buffer through an audio sink. A generation number joins the two halves: each start and each stop
 * raises it, so the late result of an earlier track no longer matches and is dropped. A finished
 * or failed track ends through stop() as well, which puts the state back to idle.
 */
#include "timelapse-panel/music_preview.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QPointer>
#include <QThreadPool>

#include "base/log.h"
#include "platform/main_thread.h"
#include "timelapse/track_decoder.h"

namespace verdany {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// A preview plays at most ten minutes, so that a long file cannot fill the memory.
constexpr size_t kMostFrames = size_t(kRate) * 600;

// The samples reach the sink as raw bytes, so this format alone tells it how to read them.
QAudioFormat trackFormat() {
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(kChannels);
    format.setSampleFormat(QAudioFormat::Float);
    return format;
}

}  // namespace

MusicPreview::MusicPreview() = default;

MusicPreview::~MusicPreview() {
    stop();
}

bool MusicPreview::play(const std::filesystem::path& file, std::function<void()> ended) {
    // Also drops the earlier track's callback and outdates any decoding still under way.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        log("time-lapse: nessuna uscita audio, la musica non si ascolta");
        return false;
    }
    ended_ = std::move(ended);
    playing_ = true;
    const uint64_t generation = ++generation_;
    // Becomes null if the preview is destroyed during the decoding; it is looked at only back on
    // the main thread.
    QPointer<MusicPreview> self(this);
    QThreadPool::globalInstance()->start([self, generation, file] {
        QByteArray samples;
        std::string problem;
        try {
            TrackDecoder decoder(file);
            std::vector<float> chunk(4096 * kChannels);
            size_t frames = 0;
            // The limit is tested between chunks, so the last one may pass it slightly. At 8 bytes
            // a frame, ten minutes take about 230 MB.
            while (frames < kMostFrames) {
                const size_t got = decoder.read(chunk.data(), 4096);
                if (got == 0) break;
                samples.append(reinterpret_cast<const char*>(chunk.data()),
                               qsizetype(got * kChannels * sizeof(float)));
                frames += got;
            }
        } catch (const std::exception& error) {
            problem = error.what();
        }
        onMainThread([self, generation, samples = std::move(samples), problem] {
            if (!self || generation != self->generation_ || !self->playing_) return;
            // A track that fails part way is dropped whole, not played up to the fault.
            if (!problem.empty() || samples.isEmpty()) {
                self->end(true, problem.empty() ? "traccia vuota" : problem);
                return;
            }
            self->start(samples);
        });
    });
    return true;
}

void MusicPreview::start(QByteArray samples) {
    samples_ = std::move(samples);
    // A QBuffer takes new data only while it is closed.
    buffer_.close();
    buffer_.setData(samples_);
    buffer_.open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), trackFormat());
    const uint64_t generation = generation_;
    connect(sink_.get(), &QAudioSink::stateChanged, this, [this, generation](QAudio::State state) {
        if (generation != generation_ || !sink_) return;
        if (state == QAudio::IdleState) {
            end(false, {});
        } else if (state == QAudio::StoppedState && sink_->error() != QAudio::NoError) {
            end(true, "errore dell'uscita audio " + std::to_string(int(sink_->error())));
        }
    });
    sink_->start(&buffer_);
    if (sink_->error() != QAudio::NoError) end(true, "l'uscita audio non parte");
}

void MusicPreview::end(bool failed, const std::string& why) {
    if (failed) log("time-lapse: musica non ascoltata (" + why + ")");
    // Moved out first because stop() clears it, and called last so that it finds the preview idle.
    std::function<void()> ended = std::move(ended_);
    stop();
    if (ended) ended();
}

void MusicPreview::stop() {
    ++generation_;
    playing_ = false;
    ended_ = nullptr;
    if (sink_) {
        // Cut off before stopping, or the sink's own change of state would come back into the
        // handler.
        sink_->disconnect(this);
        sink_->stop();
        sink_.reset();
    }
    buffer_.close();
    samples_.clear();
}

}  // namespace verdany
