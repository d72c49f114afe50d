#include "timelapse/track_decoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include "timelapse/aac_stream.h"

namespace verdany {

namespace {

void check(int code) {
    if (code < 0) throw std::runtime_error(avErrorText(code));
}

}  // namespace

TrackDecoder::TrackDecoder(const std::filesystem::path& file) {
    quietFFmpeg();
    AVFormatContext* opened = nullptr;
    check(avformat_open_input(&opened, file.c_str(), nullptr, nullptr));
    input_.reset(opened);
    check(avformat_find_stream_info(input_.get(), nullptr));
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr) throw std::runtime_error("nessun suono nel file");
    decoder_.reset(avcodec_alloc_context3(codec));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!decoder_ || !frame_ || !packet_) throw std::runtime_error("memoria");
    check(avcodec_parameters_to_context(decoder_.get(), input_->streams[stream_]->codecpar));
    check(avcodec_open2(decoder_.get(), codec, nullptr));
    // A track that does not say how its channels lie is taken in the default layout of its count.
    if (decoder_->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&decoder_->ch_layout, decoder_->ch_layout.nb_channels);
    if (decoder_->ch_layout.nb_channels <= 0 || decoder_->sample_rate <= 0)
        throw std::runtime_error("nessun suono nel file");

    AVChannelLayout stereo;
    av_channel_layout_default(&stereo, AacStream::channels);
    SwrContext* made = nullptr;
    check(swr_alloc_set_opts2(&made, &stereo, AV_SAMPLE_FMT_FLT, AacStream::sampleRate, &decoder_->ch_layout,
                              decoder_->sample_fmt, decoder_->sample_rate, 0, nullptr));
    resampler_.reset(made);
    check(swr_init(resampler_.get()));
}

size_t TrackDecoder::read(float* out, size_t frames) {
    size_t done = 0;
    while (done < frames) {
        const size_t available = (pending_.size() - taken_) / AacStream::channels;
        if (available == 0) {
            pending_.clear();
            taken_ = 0;
            if (!decodeMore()) break;
            continue;
        }
        const size_t n = std::min(available, frames - done);
        std::memcpy(out + done * AacStream::channels, pending_.data() + taken_,
                    n * AacStream::channels * sizeof(float));
        taken_ += n * AacStream::channels;
        done += n;
    }
    return done;
}

void TrackDecoder::rewind() {
    const AVStream* stream = input_->streams[stream_];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    check(av_seek_frame(input_.get(), stream_, start, AVSEEK_FLAG_BACKWARD));
    avcodec_flush_buffers(decoder_.get());
    swr_close(resampler_.get());
    check(swr_init(resampler_.get()));
    fileEnded_ = flushSent_ = decoderEnded_ = resamplerFlushed_ = false;
    pending_.clear();
    taken_ = 0;
}

// One step of decoding: a frame from the decoder, else a packet into it, else the end of the file
// into it, else what the resampler still holds. Each step reads a packet or ends a stage, so a file
// of any size comes to its end.
bool TrackDecoder::decodeMore() {
    while (!decoderEnded_) {
        const int got = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (got == 0) {
            convert(frame_.get());
            av_frame_unref(frame_.get());
            if (!pending_.empty()) return true;
            continue;
        }
        if (got == AVERROR_EOF) {
            decoderEnded_ = true;
            break;
        }
        if (got != AVERROR(EAGAIN)) check(got);
        if (fileEnded_) {
            // A decoder that wants more after the end of the file was told has nothing more to give.
            if (flushSent_) {
                decoderEnded_ = true;
                break;
            }
            flushSent_ = true;
            check(avcodec_send_packet(decoder_.get(), nullptr));
            continue;
        }
        const int read = av_read_frame(input_.get(), packet_.get());
        if (read < 0) {
            fileEnded_ = true;
            continue;
        }
        if (packet_->stream_index == stream_) {
            // A damaged packet is left out; the rest of the track still plays.
            const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN)) {
                av_packet_unref(packet_.get());
                check(sent);
            }
        }
        av_packet_unref(packet_.get());
    }
    if (resamplerFlushed_) return false;
    resamplerFlushed_ = true;
    convert(nullptr);
    return !pending_.empty();
}

void TrackDecoder::convert(const AVFrame* frame) {
    const int in = frame != nullptr ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(resampler_.get(), in);
    if (room <= 0) return;
    pending_.resize(static_cast<size_t>(room) * AacStream::channels);
    uint8_t* out[] = {reinterpret_cast<uint8_t*>(pending_.data())};
    const int made =
        swr_convert(resampler_.get(), out, room,
                    frame != nullptr ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
    pending_.resize(made > 0 ? static_cast<size_t>(made) * AacStream::channels : 0);
}

}  // namespace verdany
