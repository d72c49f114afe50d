#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include <QBuffer>
#include <QByteArray>
#include <QObject>

class QAudioSink;

namespace verdany {

// A music track listened to once from the time-lapse panel. The track is decoded on a worker thread by
// the films' own decoder and played on the system's default audio output; the main thread never waits
// for either. Without an audio output, or with a track that does not decode, it logs why and stops
// quietly. Main thread.
class MusicPreview : public QObject {
public:
    MusicPreview();
    ~MusicPreview() override;

    // Starts `file`; `ended` runs on the main thread once it has played to its end or failed, never after
    // `stop`. False, with a log line, when there is no audio output to play it on.
    bool play(const std::filesystem::path& file, std::function<void()> ended);
    // Stops the track at once; its `ended` does not run.
    void stop();
    bool playing() const { return playing_; }

private:
    void start(QByteArray samples);
    void end(bool failed, const std::string& why);

    std::unique_ptr<QAudioSink> sink_;
    QBuffer buffer_;
    QByteArray samples_;
    std::function<void()> ended_;
    uint64_t generation_ = 0;  // tells a track's decoding from a later one's
    bool playing_ = false;
};

}  // namespace verdany
