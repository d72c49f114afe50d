#include "timelapse/video_frames.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

extern "C" {
#include <libavutil/opt.h>
}

#include "base/atomic_file.h"
#include "timelapse/av_handles.h"
#include "timelapse/music_mix.h"

namespace verdany {

namespace fs = std::filesystem;

namespace {

// Frames handed to the encoder are reused round a ring; one still held by a frame-threaded encoder is
// copied before it is written over.
constexpr size_t kRing = 4;

std::atomic<unsigned long long> temporarySerial{0};

// A temporary name beside `url` with nothing at it yet; the film still creates it exclusively
// (`openNewOutput`), so one planted there in the meantime fails the film rather than being written through.
fs::path temporaryBeside(const fs::path& url) {
    for (;;) {
        fs::path name =
            url.parent_path() / atomicTemporaryName(url, static_cast<long>(getpid()), temporarySerial++);
        std::error_code error;
        if (!fs::exists(fs::symlink_status(name, error)) || error) return name;
    }
}

const char* encoderName(VideoOptions::Codec codec) {
    switch (codec) {
        case VideoOptions::Codec::h264:
            return "libx264";
        case VideoOptions::Codec::hevc:
            return "libx265";
        case VideoOptions::Codec::prores:
            return "prores_ks";
    }
    return "libx264";
}

// x264's preset: on real film frames, 3D and flat, at the bit rates of the high and medium qualities,
// "fast" stays within a third of a decibel (PSNR) of x264's own default, "medium", and spends less time;
// "faster" and the presets after it lose more than half a decibel.
constexpr const char* kH264Preset = "fast";

const char* container(VideoOptions::Codec codec) {
    return codec == VideoOptions::Codec::prores ? "mov" : "mp4";
}

// Writes a file's data and then its name to the disk, so that a movie put in place survives a crash.
std::error_code syncPath(const fs::path& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return {errno, std::generic_category()};
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    return synced == 0 ? std::error_code() : std::error_code(error, std::generic_category());
}

void setColours(AVCodecContext* c) {
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
}

}  // namespace

// FFmpeg's side of one movie being written.
struct VideoFrames::Encoder {
    AvOutput file;
    AVStream* stream = nullptr;
    AvCodec codec;
    SwsHandle scaler;
    std::array<AvFrame, kRing> ring;
    AvPacket packet;
    bool alpha = false;

    // Writes every packet the encoder has ready; FFmpeg's error code, or 0.
    int drain() {
        for (;;) {
            const int got = avcodec_receive_packet(codec.get(), packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
            if (got < 0) return got;
            if (packet->duration == 0) packet->duration = 1;
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (const int written = av_interleaved_write_frame(file.get(), packet.get()); written < 0)
                return written;
        }
    }
};

TimeLapseError VideoFrames::failure(const std::string& reason) const {
    return TimeLapseError::write(url_.string() + ": " + reason);
}

VideoFrames::VideoFrames(fs::path url, int width, int height, int fps, const VideoOptions& options,
                         FilmCancelled cancelled)
    : url_(std::move(url)),
      temporary_(temporaryBeside(url_)),
      width_(width),
      height_(height),
      fps_(fps),
      options_(options),
      cancelled_(std::move(cancelled)),
      encoder_(std::make_unique<Encoder>()) {
    quietFFmpeg();
    // A failed start leaves nothing behind: no destructor runs for a constructor that throws.
    const auto check = [&](int code) {
        if (code < 0) {
            closeEncoder();
            std::error_code ignored;
            fs::remove(temporary_, ignored);
            throw failure(avErrorText(code));
        }
    };
    if (width <= 0 || height <= 0 || fps <= 0)
        throw failure("formato " + std::to_string(width) + "×" + std::to_string(height) + " a " +
                      std::to_string(fps));
    Encoder& e = *encoder_;
    const VideoOptions::Codec codec = options.codec;
    e.alpha = VideoOptions::alpha(codec);

    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName(codec));
    if (encoder == nullptr) throw failure(std::string("manca il codificatore ") + encoderName(codec));
    AVFormatContext* made = nullptr;
    check(avformat_alloc_output_context2(&made, nullptr, container(codec), temporary_.c_str()));
    e.file.reset(made);
    e.codec.reset(avcodec_alloc_context3(encoder));
    e.packet.reset(av_packet_alloc());
    if (!e.codec || !e.packet) check(AVERROR(ENOMEM));

    AVCodecContext* c = e.codec.get();
    c->width = width;
    c->height = height;
    c->time_base = {1, fps};
    c->framerate = {fps, 1};
    c->sample_aspect_ratio = {1, 1};
    // As many threads as the encoder finds useful; FFmpeg's own default is one.
    c->thread_count = 0;
    setColours(c);
    if (e.file->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    switch (codec) {
        case VideoOptions::Codec::h264:
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            c->bit_rate = options.bitRate(width, height, fps);
            c->gop_size = 2 * fps;
            av_opt_set(c->priv_data, "preset", kH264Preset, 0);
            av_opt_set(c->priv_data, "profile", "high", 0);
            break;
        case VideoOptions::Codec::hevc:
            c->pix_fmt = AV_PIX_FMT_YUV420P;
            c->bit_rate = options.bitRate(width, height, fps);
            c->gop_size = 2 * fps;
            av_opt_set(c->priv_data, "x265-params", "log-level=error", 0);
            break;
        case VideoOptions::Codec::prores:
            c->pix_fmt = AV_PIX_FMT_YUVA444P10LE;
            c->profile = FF_PROFILE_PRORES_4444;
            av_opt_set(c->priv_data, "vendor", "apl0", 0);
            av_opt_set_int(c->priv_data, "alpha_bits", 16, 0);
            break;
    }
    check(avcodec_open2(c, encoder, nullptr));

    e.stream = avformat_new_stream(e.file.get(), nullptr);
    if (e.stream == nullptr) check(AVERROR(ENOMEM));
    check(avcodec_parameters_from_context(e.stream->codecpar, c));
    e.stream->time_base = c->time_base;
    e.stream->avg_frame_rate = {fps, 1};
    // Players of MP4 open HEVC only under this tag.
    if (codec == VideoOptions::Codec::hevc) e.stream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    check(openNewOutput(&e.file->pb, temporary_));
    check(avformat_write_header(e.file.get(), nullptr));

    // Colour straight from the picture for an alpha codec; premultiplied otherwise, which is the
    // picture over black once the alpha is dropped. BT.709 matrix, video range.
    e.scaler.reset(sws_getContext(width, height, AV_PIX_FMT_RGBA, width, height, c->pix_fmt,
                                  SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
    if (!e.scaler) check(AVERROR(EINVAL));
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(e.scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    for (AvFrame& frame : e.ring) {
        frame.reset(av_frame_alloc());
        if (!frame) check(AVERROR(ENOMEM));
        frame->format = c->pix_fmt;
        frame->width = width;
        frame->height = height;
        frame->color_primaries = c->color_primaries;
        frame->color_trc = c->color_trc;
        frame->colorspace = c->colorspace;
        frame->color_range = c->color_range;
        check(av_frame_get_buffer(frame.get(), 0));
    }
}

VideoFrames::~VideoFrames() {
    cancel();
}

void VideoFrames::add(const QImage& frame) {
    if (state_ != State::writing) throw failure("il video è già chiuso");
    Encoder& e = *encoder_;
    QImage picture = frame.size() == QSize(width_, height_)
                         ? frame
                         : frame.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture =
        picture.convertToFormat(e.alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBA8888_Premultiplied);
    if (picture.isNull()) throw failure("fotogramma vuoto");

    AVFrame* target = e.ring[static_cast<size_t>(count_) % kRing].get();
    if (const int writable = av_frame_make_writable(target); writable < 0)
        throw failure(avErrorText(writable));
    const uint8_t* source[] = {picture.constBits()};
    const int stride[] = {static_cast<int>(picture.bytesPerLine())};
    sws_scale(e.scaler.get(), source, stride, 0, height_, target->data, target->linesize);
    target->pts = count_;
    if (const int sent = avcodec_send_frame(e.codec.get(), target); sent < 0)
        throw failure(avErrorText(sent));
    if (const int drained = e.drain(); drained < 0) throw failure(avErrorText(drained));
    ++count_;
}

void VideoFrames::finish() {
    if (state_ == State::finished) return;
    if (state_ != State::writing) throw failure("il video è già chiuso");
    Encoder& e = *encoder_;
    int code = avcodec_send_frame(e.codec.get(), nullptr);
    if (code >= 0) code = e.drain();
    if (code >= 0) code = av_write_trailer(e.file.get());
    if (code >= 0) code = avio_closep(&e.file->pb);
    if (code < 0) throw failure(avErrorText(code));
    closeEncoder();
    state_ = State::closed;

    if (options_.music && count_ > 0) {
        mixed_ = temporaryBeside(url_);
        try {
            addMusic({.music = *options_.music,
                      .video = temporary_,
                      .output = *mixed_,
                      .container = container(options_.codec),
                      .seconds = double(count_) / double(fps_),
                      .cancelled = cancelled_});
            putInPlace(*mixed_);
            std::error_code ignored;
            fs::remove(temporary_, ignored);
            state_ = State::finished;
            return;
        } catch (const TimeLapseError& error) {
            if (error.kind() == TimeLapseError::Kind::cancelled) throw;
            musicError_ = error;
        } catch (const std::exception& error) {
            musicError_ =
                TimeLapseError::write("musica " + options_.music->filename().string() + ": " + error.what());
        }
        std::error_code ignored;
        fs::remove(*mixed_, ignored);
    }
    putInPlace(temporary_);
    state_ = State::finished;
}

void VideoFrames::putInPlace(const fs::path& from) {
    std::error_code error = syncPath(from, false);
    if (!error) fs::rename(from, url_, error);
    if (error) throw failure(error.message());
    // The rename is on the disk once its folder is; a failure here loses nothing already written.
    syncPath(url_.parent_path().empty() ? fs::path(".") : url_.parent_path(), true);
}

void VideoFrames::closeEncoder() {
    if (!encoder_) return;
    encoder_->scaler.reset();
    encoder_->codec.reset();
    encoder_->file.reset();
    for (AvFrame& frame : encoder_->ring) frame.reset();
}

void VideoFrames::cancel() noexcept {
    if (state_ == State::finished || state_ == State::cancelled) return;
    closeEncoder();
    std::error_code ignored;
    fs::remove(temporary_, ignored);
    if (mixed_) fs::remove(*mixed_, ignored);
    state_ = State::cancelled;
}

}  // namespace verdany
