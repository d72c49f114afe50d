#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace verdany {

// Owners of FFmpeg's objects, each freed the way the library asks.
struct AvOutputFree {
    void operator()(AVFormatContext* c) const {
        if (c == nullptr) return;
        if (c->pb != nullptr && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct AvInputFree {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct AvCodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct AvFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct AvPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
    void operator()(SwsContext* c) const { sws_freeContext(c); }
};
struct SwrFree {
    void operator()(SwrContext* c) const { swr_free(&c); }
};

using AvOutput = std::unique_ptr<AVFormatContext, AvOutputFree>;
using AvInput = std::unique_ptr<AVFormatContext, AvInputFree>;
using AvCodec = std::unique_ptr<AVCodecContext, AvCodecFree>;
using AvFrame = std::unique_ptr<AVFrame, AvFrameFree>;
using AvPacket = std::unique_ptr<AVPacket, AvPacketFree>;
using SwsHandle = std::unique_ptr<SwsContext, SwsFree>;
using SwrHandle = std::unique_ptr<SwrContext, SwrFree>;

// FFmpeg speaks only of errors, and only to standard error: its notes on every film would flood the
// output of the application and of its tests.
inline void quietFFmpeg() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)once;
}

// FFmpeg's text for an error code.
inline std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Opens `path` for FFmpeg to write as a new file: created exclusively, so that a link or a file planted
// at the name is never written through (EEXIST), and handed to FFmpeg by its descriptor, so that what it
// writes lands in the file made here whatever the name has become since.
inline int openNewOutput(AVIOContext** pb, const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return AVERROR(errno);
    const int code = avio_open(pb, ("/proc/self/fd/" + std::to_string(fd)).c_str(), AVIO_FLAG_WRITE);
    ::close(fd);
    return code;
}

}  // namespace verdany
