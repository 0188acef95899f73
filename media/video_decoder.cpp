// The video decoder on libavformat, libavcodec, libswscale and libswresample.
#include "media/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <deque>

namespace {

// Pictures larger than this are refused rather than converted.
constexpr int MaxSide = 4096;

// One stream's decoder: Open picks the best stream of a type and opens a codec context for it. On
// any failure Stream goes back to -1 and Context is null, so code elsewhere tests Context for
// whether the stream is there.
struct Decoder {
  int Stream = -1;
  AVCodecContext* Context = nullptr;
  // Milliseconds until Open sets the stream's own time base.
  AVRational TimeBase{1, 1000};
  // Set once the end-of-stream packet has been sent, so the drain is done only once.
  bool Flushed = false;

  bool Open(AVFormatContext* format, AVMediaType type) {
    Stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (Stream < 0) return false;
    const AVStream* s = format->streams[Stream];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec) return false;
    Context = avcodec_alloc_context3(codec);
    if (!Context || avcodec_parameters_to_context(Context, s->codecpar) < 0 ||
        avcodec_open2(Context, codec, nullptr) < 0) {
      // A context that was made but could not be set up is freed and Context nulled, so the
      // destructor and HasPictures see no decoder.
      avcodec_free_context(&Context);
      Stream = -1;
      return false;
    }
    TimeBase = s->time_base;
    return true;
  }
  ~Decoder() { avcodec_free_context(&Context); }
};

} // namespace

// The decoder's state: ReadPacket reads one packet, Decode hands it to the matching Decoder, and
// TakePicture and TakeSamples fill Ready and Sound, which NextFrame and TakeSound drain.
struct VideoDecoder::Stuff {
  AVFormatContext* Format = nullptr;
  Decoder Video, Audio;
  SwsContext* Scale = nullptr;
  SwrContext* Resample = nullptr;
  AVPacket* Packet = av_packet_alloc();
  // One Frame serves both decoders; Decode unrefs it after each frame.
  AVFrame* Frame = av_frame_alloc();
  int32_t Rate = 0, Channels = 0;
  bool Eof = false;
  // Counts the pictures taken; it is used only to time pictures that have no time stamp.
  int64_t Pictures = 0;
  std::deque<VideoFrame> Ready;
  std::vector<int16_t> Sound;

  ~Stuff() {
    sws_freeContext(Scale);
    swr_free(&Resample);
    av_channel_layout_uninit(&InLayout);
    av_frame_free(&Frame);
    av_packet_free(&Packet);
    avformat_close_input(&Format);
  }

  // What the resampler takes in. A stream may change its sound's format between frames
  // (a damaged file does): the resampler follows each frame's own.
  AVChannelLayout InLayout{};
  // Together with InLayout, what the current resampler was opened for; AV_SAMPLE_FMT_NONE means
  // there is no working resampler.
  int InFormat = AV_SAMPLE_FMT_NONE, InRate = 0;
  bool SoundOut = false; // the file's sound is wanted and could be converted at the start

  // Not const: this FFmpeg takes the input layout by a plain pointer.
  bool OpenResampler(AVChannelLayout& layout, int format, int rate) {
    AVChannelLayout out;
    av_channel_layout_default(&out, Channels);
    const int rc = swr_alloc_set_opts2(&Resample, &out, AV_SAMPLE_FMT_S16, Rate, &layout,
                                       static_cast<AVSampleFormat>(format), rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    av_channel_layout_uninit(&InLayout);
    // On any failure the resampler is freed, so TakeSamples tries to open one again with the next
    // frame.
    if (rc < 0 || swr_init(Resample) < 0 || av_channel_layout_copy(&InLayout, &layout) < 0) {
      swr_free(&Resample);
      InFormat = AV_SAMPLE_FMT_NONE;
      return false;
    }
    InFormat = format;
    InRate = rate;
    return true;
  }

  void TakePicture() {
    AVFrame* f = Frame;
    // Empty or oversized pictures are dropped without counting in Pictures.
    if (f->width <= 0 || f->height <= 0 || f->width > MaxSide || f->height > MaxSide) return;
    // The cached context is reused while size and format stay the same; only the pixel format
    // changes, to RGB24.
    Scale = sws_getCachedContext(Scale, f->width, f->height, static_cast<AVPixelFormat>(f->format),
                                 f->width, f->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!Scale) return;
    VideoFrame out;
    out.Width = f->width;
    out.Height = f->height;
    // e.g. 640x480 gives 921600 bytes.
    out.Rgb.resize(static_cast<size_t>(f->width) * f->height * 3);
    uint8_t* planes[4] = {out.Rgb.data(), nullptr, nullptr, nullptr};
    int pitches[4] = {f->width * 3, 0, 0, 0};
    sws_scale(Scale, f->data, f->linesize, 0, f->height, planes, pitches);
    const int64_t pts = f->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
      // e.g. a time stamp of 3003 in a 1/30000 time base gives 100 ms.
      out.TimeMs = av_rescale_q(pts, Video.TimeBase, AVRational{1, 1000});
    } else {
      // No time stamps: pictures follow each other at the stream's frame rate.
      const AVRational fps =
          Video.Context->framerate.num > 0 ? Video.Context->framerate : AVRational{25, 1};
      // e.g. at the 25 fps fallback, picture 10 is at 10 / 25 s = 400 ms.
      out.TimeMs = av_rescale_q(Pictures, av_inv_q(fps), AVRational{1, 1000});
    }
    ++Pictures;
    Ready.push_back(std::move(out));
  }

  void TakeSamples() {
    if (!SoundOut || Frame->nb_samples <= 0) return;
    // The resampler is opened again whenever a frame's format, rate or layout differs from what it
    // was opened for.
    if (!Resample || Frame->format != InFormat || Frame->sample_rate != InRate ||
        av_channel_layout_compare(&Frame->ch_layout, &InLayout) != 0) {
      if (!OpenResampler(Frame->ch_layout, Frame->format, Frame->sample_rate)) return;
    }
    const int room = swr_get_out_samples(Resample, Frame->nb_samples);
    if (room <= 0) return;
    const size_t at = Sound.size();
    // The buffer is grown by room interleaved frames: 1024 in stereo adds 2048 samples.
    Sound.resize(at + static_cast<size_t>(room) * Channels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(Sound.data() + at)};
    const int got = swr_convert(
        Resample, out, room, const_cast<const uint8_t**>(Frame->extended_data), Frame->nb_samples);
    // It is cut back to what was converted; an error counts as zero samples.
    Sound.resize(at + static_cast<size_t>(got > 0 ? got : 0) * Channels);
  }

  // Hands a packet (nullptr: the end) to its decoder and takes what comes out.
  void Decode(Decoder& d, const AVPacket* packet) {
    if (!d.Context || d.Flushed) return;
    // The flag is set before the send, so a later end-of-file call returns at once.
    if (!packet) d.Flushed = true;
    // A real packet that fails to send is dropped; for the flush, the frames already held are
    // still drained.
    if (avcodec_send_packet(d.Context, packet) < 0 && packet) return;
    while (avcodec_receive_frame(d.Context, Frame) == 0) {
      // The Decoder passed, compared by address, decides whether a picture or sound is taken.
      if (&d == &Video)
        TakePicture();
      else
        TakeSamples();
      av_frame_unref(Frame);
    }
  }

  // Reads one packet; false at the end of the file.
  bool ReadPacket() {
    if (Eof) return false;
    // Any read failure counts as the end: both decoders are flushed so the frames they hold come
    // out.
    if (av_read_frame(Format, Packet) < 0) {
      Eof = true;
      Decode(Video, nullptr);
      Decode(Audio, nullptr);
      return false;
    }
    if (Packet->stream_index == Video.Stream)
      Decode(Video, Packet);
    else if (Packet->stream_index == Audio.Stream)
      Decode(Audio, Packet);
    av_packet_unref(Packet);
    return true;
  }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& path, int32_t rate, int32_t channels) {
  // Any earlier file is replaced, and a failure below resets P, so the object acts as having no
  // file.
  P = std::make_unique<Stuff>();
  if (!P->Packet || !P->Frame) return false;
  if (avformat_open_input(&P->Format, path.c_str(), nullptr, nullptr) < 0) {
    P.reset();
    return false;
  }
  if (avformat_find_stream_info(P->Format, nullptr) < 0) {
    P.reset();
    return false;
  }
  // A file without pictures is not refused here.
  P->Video.Open(P->Format, AVMEDIA_TYPE_VIDEO);
  if (rate > 0 && channels >= 1 && channels <= 2 && P->Audio.Open(P->Format, AVMEDIA_TYPE_AUDIO)) {
    P->Rate = rate;
    P->Channels = channels;
    AVCodecContext* a = P->Audio.Context;
    P->SoundOut = P->OpenResampler(a->ch_layout, a->sample_fmt, a->sample_rate);
  }
  // With neither pictures nor sound to give, the file is refused.
  if (!P->Video.Context && !P->SoundOut) {
    P.reset();
    return false;
  }
  return true;
}

bool VideoDecoder::HasPictures() const {
  return P && P->Video.Context;
}

bool VideoDecoder::HasSound() const {
  return P && P->SoundOut;
}

bool VideoDecoder::NextFrame(VideoFrame& frame) {
  if (!P) return false;
  // Sound alone: packets are read until a second of sound more has been kept or the file ends,
  // e.g. 44100 Hz stereo adds 88200 samples. The call always returns false, and the sound is taken
  // with TakeSound.
  if (!P->Video.Context) {
    // Sound alone: a second of it per call.
    const size_t want = P->Sound.size() + static_cast<size_t>(P->Rate) * P->Channels;
    while (P->Sound.size() < want && P->ReadPacket()) {
    }
    return false;
  }
  // Audio packets met while waiting for a picture go into Sound for TakeSound.
  while (P->Ready.empty() && P->ReadPacket()) {
  }
  if (P->Ready.empty()) return false;
  frame = std::move(P->Ready.front());
  P->Ready.pop_front();
  return true;
}

bool VideoDecoder::ReadMore() {
  return P && P->ReadPacket();
}

std::vector<int16_t> VideoDecoder::TakeSound() {
  if (!P) return {};
  std::vector<int16_t> out;
  out.swap(P->Sound);
  return out;
}

bool VideoDecoder::AtEnd() const {
  // Sound may still wait in Sound when this is true.
  return !P || (P->Eof && P->Ready.empty());
}
