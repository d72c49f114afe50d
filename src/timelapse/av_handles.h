#pragma once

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

}  // namespace verdany
