/*
 * Turns interleaved float samples into AAC packets inside a file that the caller owns. Samples
 * gather in a pending buffer until a whole encoder frame is there, are split into one plane per
 * channel, sent to the encoder, and whatever packets come out go straight to the muxer. The
 * constructor must run before the file's header is written, writes follow it, and finish comes
 * once, before the trailer.
 */
#include "timelapse/aac_stream.h"

#include <stdexcept>
#include <string>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace verdany {

namespace {

void check(int code, const char* what) {
    if (code < 0) throw std::runtime_error(std::string(what) + ": " + avErrorText(code));
}

}  // namespace

AacStream::AacStream(AVFormatContext* file, int64_t bitRate) : file_(file) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) throw std::runtime_error("nessun codificatore AAC");
    encoder_.reset(avcodec_alloc_context3(codec));
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!encoder_ || !frame_ || !packet_) throw std::runtime_error("memoria");
    encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder_->sample_rate = sampleRate;
    encoder_->bit_rate = bitRate;
    encoder_->time_base = {1, sampleRate};
    av_channel_layout_default(&encoder_->ch_layout, channels);
    // Containers with this flag keep the codec's setup data in their header, so the encoder must
    // know before it is opened.
    if (file_->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(encoder_.get(), codec, nullptr), "AAC");
    stream_ = avformat_new_stream(file_, nullptr);
    if (stream_ == nullptr) throw std::runtime_error("flusso audio");
    stream_->time_base = encoder_->time_base;
    check(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()), "AAC");

    frame_->format = encoder_->sample_fmt;
    frame_->sample_rate = sampleRate;
    // The encoder sets its frame size on opening, so the frame's buffer can only be sized now.
    frame_->nb_samples = encoder_->frame_size;
    check(av_channel_layout_copy(&frame_->ch_layout, &encoder_->ch_layout), "AAC");
    check(av_frame_get_buffer(frame_.get(), 0), "AAC");
}

// With a frame size of 1024, writing 1500 samples per channel encodes 1024 and leaves 476 pending
// for the next call.
void AacStream::write(const float* interleaved, size_t frames) {
    pending_.insert(pending_.end(), interleaved, interleaved + frames * channels);
    const auto size = static_cast<size_t>(encoder_->frame_size);
    size_t used = 0;
    while (pending_.size() - used >= size * channels) {
        encode(pending_.data() + used, encoder_->frame_size);
        used += size * channels;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
}

void AacStream::finish() {
    // The encoder takes a shorter last frame.
    if (!pending_.empty()) encode(pending_.data(), static_cast<int>(pending_.size() / channels));
    pending_.clear();
    // A null frame starts the flush, after which the encoder accepts no more samples.
    check(avcodec_send_frame(encoder_.get(), nullptr), "AAC");
    drain();
}

void AacStream::encode(const float* interleaved, int frames) {
    // The encoder may still hold a reference to the last buffer, which must not be overwritten.
    check(av_frame_make_writable(frame_.get()), "AAC");
    frame_->nb_samples = frames;
    auto* left = reinterpret_cast<float*>(frame_->data[0]);
    auto* right = reinterpret_cast<float*>(frame_->data[1]);
    for (int i = 0; i < frames; ++i) {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
    // Timestamps count samples, matching the 1/48000 time base.
    frame_->pts = pts_;
    pts_ += frames;
    check(avcodec_send_frame(encoder_.get(), frame_.get()), "AAC");
    drain();
}

void AacStream::drain() {
    for (;;) {
        const int got = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
        check(got, "AAC");
        // Writing the header may change the stream's time base, hence the conversion.
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        check(av_interleaved_write_frame(file_, packet_.get()), "scrittura dell'audio");
    }
}

}  // namespace verdany
