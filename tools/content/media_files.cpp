// Encoding through libavformat and libavcodec into a temporary file, read back whole (the
// AVI and Ogg writers go back to finish their headers, which a memory stream cannot).
#include "tools/content/media_files.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

// Negative FFmpeg codes become a runtime_error carrying the step's name and FFmpeg's own text;
// zero and positive codes pass through.
void Check(int rc, const char* what) {
  if (rc >= 0) return;
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(rc, text, sizeof text);
  throw std::runtime_error(std::string("FFmpeg: ") + what + ": " + text);
}

// Owns the muxer context and its temporary file. The destructor closes the I/O if it is still
// open, frees the context and deletes the file, so the file is removed on a normal return and on a
// throw.
struct Output {
  AVFormatContext* Format = nullptr;
  std::string Path;
  ~Output() {
    if (Format) {
      if (Format->pb) avio_closep(&Format->pb);
      avformat_free_context(Format);
    }
    std::error_code ec;
    if (!Path.empty()) std::filesystem::remove(Path, ec);
  }
};

// Owns only the codec context; the stream belongs to the format context and is freed with it.
struct Encoder {
  AVCodecContext* Context = nullptr;
  AVStream* Stream = nullptr;
  ~Encoder() { avcodec_free_context(&Context); }
};

// Hands a frame (nullptr: the end) to the encoder and writes what comes out.
void Send(Output& out, Encoder& e, AVFrame* frame) {
  Check(avcodec_send_frame(e.Context, frame), "encoding");
  AVPacket* packet = av_packet_alloc();
  // Drains every packet that is ready now; any non-zero result, whether more input is needed or
  // the end was reached after a null frame, stops the loop.
  while (avcodec_receive_packet(e.Context, packet) == 0) {
    // Packets come out in the codec's time base, one tick per sample or per picture. They are
    // rescaled to the stream's time base, which the muxer may change when it writes the header.
    av_packet_rescale_ts(packet, e.Context->time_base, e.Stream->time_base);
    packet->stream_index = e.Stream->index;
    Check(av_interleaved_write_frame(out.Format, packet), "writing");
  }
  av_packet_free(&packet);
}

// Must run before the header is written. It sets the flags, opens the codec, then makes the stream
// and copies the opened codec's parameters into it.
void OpenEncoder(Output& out, Encoder& e, const AVCodec* codec) {
  if (out.Format->oformat->flags & AVFMT_GLOBALHEADER)
    e.Context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Bit-exact coding and a single thread keep the output identical from run to run.
  e.Context->flags |= AV_CODEC_FLAG_BITEXACT;
  e.Context->thread_count = 1;
  Check(avcodec_open2(e.Context, codec, nullptr), "opening the encoder");
  e.Stream = avformat_new_stream(out.Format, nullptr);
  if (!e.Stream) throw std::runtime_error("FFmpeg: no stream");
  e.Stream->time_base = e.Context->time_base;
  Check(avcodec_parameters_from_context(e.Stream->codecpar, e.Context), "stream parameters");
}

void AddAudio(Output& out, Encoder& e, const char* codecName, const SoundClip& sound, int bitRate) {
  const AVCodec* codec = avcodec_find_encoder_by_name(codecName);
  if (!codec) throw std::runtime_error(std::string("FFmpeg has no encoder ") + codecName);
  e.Context = avcodec_alloc_context3(codec);
  // Takes the first sample format the encoder lists, or signed 16-bit when it lists none.
  e.Context->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  e.Context->sample_rate = sound.Rate;
  av_channel_layout_default(&e.Context->ch_layout, sound.Channels);
  e.Context->bit_rate = bitRate;
  // One tick per sample, so a frame's pts is the index of its first sample.
  e.Context->time_base = AVRational{1, sound.Rate};
  OpenEncoder(out, e, codec);
}

// Converts interleaved float samples into the encoder's sample format at the same rate and layout.
// They are fed in frame-sized chunks, then the encoder is flushed.
void WriteAudio(Output& out, Encoder& e, const SoundClip& sound) {
  SwrContext* swr = nullptr;
  Check(swr_alloc_set_opts2(&swr, &e.Context->ch_layout, e.Context->sample_fmt, sound.Rate,
                            &e.Context->ch_layout, AV_SAMPLE_FMT_FLT, sound.Rate, 0, nullptr),
        "resampler");
  Check(swr_init(swr), "resampler");
  // Encoders with a fixed frame size get exactly that many samples in every frame but the last;
  // others get 1024. For example, 22050 samples in frames of 1152 make 19 full frames and a last
  // one of 162.
  const int size = e.Context->frame_size > 0 ? e.Context->frame_size : 1024;
  // Counts samples per channel: 44100 interleaved stereo floats give 22050.
  const int64_t total = static_cast<int64_t>(sound.Samples.size()) / sound.Channels;
  AVFrame* frame = av_frame_alloc();
  for (int64_t at = 0; at < total; at += size) {
    const int n = static_cast<int>(std::min<int64_t>(size, total - at));
    frame->nb_samples = n;
    frame->format = e.Context->sample_fmt;
    frame->sample_rate = sound.Rate;
    Check(av_channel_layout_copy(&frame->ch_layout, &e.Context->ch_layout), "layout");
    Check(av_frame_get_buffer(frame, 0), "sound frame");
    // Interleaved input is a single plane. `at * Channels` points at the chunk's first float.
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(&sound.Samples[at * sound.Channels])};
    Check(swr_convert(swr, frame->data, n, in, n), "converting sound");
    frame->pts = at;
    Send(out, e, frame);
    // Unreferencing releases the buffer, so the next av_frame_get_buffer allocates one for that
    // chunk's sample count.
    av_frame_unref(frame);
  }
  // A null frame makes the encoder hand over its delayed packets.
  Send(out, e, nullptr);
  av_frame_free(&frame);
  swr_free(&swr);
}

// MPEG-4 in YUV 4:2:0 at a fixed bit rate, one tick per picture, with a group of pictures one
// second long (gop_size = Fps).
void AddVideo(Output& out, Encoder& e, const Film& film) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) throw std::runtime_error("FFmpeg has no MPEG-4 encoder");
  e.Context = avcodec_alloc_context3(codec);
  e.Context->width = film.Width;
  e.Context->height = film.Height;
  e.Context->pix_fmt = AV_PIX_FMT_YUV420P;
  e.Context->time_base = AVRational{1, film.Fps};
  e.Context->framerate = AVRational{film.Fps, 1};
  e.Context->gop_size = film.Fps;
  e.Context->bit_rate = 600000;
  OpenEncoder(out, e, codec);
}

// Each RGB picture, which must hold Width*Height*3 bytes, is converted to YUV 4:2:0 at the same
// size and stamped with its index as pts.
void WriteVideo(Output& out, Encoder& e, const Film& film) {
  SwsContext* sws =
      sws_getContext(film.Width, film.Height, AV_PIX_FMT_RGB24, film.Width, film.Height,
                     AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (!sws) throw std::runtime_error("FFmpeg: no picture converter");
  AVFrame* frame = av_frame_alloc();
  for (size_t i = 0; i < film.Pictures.size(); ++i) {
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = film.Width;
    frame->height = film.Height;
    Check(av_frame_get_buffer(frame, 0), "picture");
    const uint8_t* in[1] = {film.Pictures[i].data()};
    const int pitch[1] = {film.Width * 3};
    sws_scale(sws, in, pitch, 0, film.Height, frame->data, frame->linesize);
    frame->pts = static_cast<int64_t>(i);
    Send(out, e, frame);
    av_frame_unref(frame);
  }
  Send(out, e, nullptr);
  av_frame_free(&frame);
  sws_freeContext(sws);
}

void Open(Output& out, const char* format) {
  // One file per encoding: the music is encoded on several threads at once.
  static std::atomic<int> serial{0};
  out.Path =
      (std::filesystem::temp_directory_path() / ("vorlin-content-" + std::to_string(getpid()) +
                                                 "-" + std::to_string(serial++) + "." + format))
          .string();
  // The format name both picks the muxer and ends the temporary file's name.
  Check(avformat_alloc_output_context2(&out.Format, nullptr, format, out.Path.c_str()), format);
  // The muxer also writes bit-exact, so the container bytes repeat along with the streams.
  out.Format->flags |= AVFMT_FLAG_BITEXACT;
}

// The trailer lets the muxer seek back and fill in its header. The file is closed before it is
// read so that every buffered byte is on disk. Output's destructor then deletes it.
Bytes Finish(Output& out) {
  Check(av_write_trailer(out.Format), "finishing");
  avio_closep(&out.Format->pb);
  std::ifstream in(out.Path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The steps run in a fixed order: add the stream, open the file, write the header, write the
// samples, write the trailer.
Bytes EncodeSound(const char* format, const char* codec, const SoundClip& sound, int bitRate) {
  Output out;
  Open(out, format);
  Encoder audio;
  AddAudio(out, audio, codec, sound, bitRate);
  Check(avio_open(&out.Format->pb, out.Path.c_str(), AVIO_FLAG_WRITE), out.Path.c_str());
  Check(avformat_write_header(out.Format, nullptr), "header");
  WriteAudio(out, audio, sound);
  return Finish(out);
}

} // namespace

Bytes EncodeMp3(const SoundClip& sound) {
  return EncodeSound("mp3", "libmp3lame", sound, 96000);
}

Bytes EncodeOggVorbis(const SoundClip& sound) {
  return EncodeSound("ogg", "libvorbis", sound, 64000);
}

// Both streams must exist before the header. Video is written whole before the audio, and
// av_interleaved_write_frame interleaves the packets by time in the file.
Bytes EncodeAviFilm(const Film& film, const SoundClip& sound) {
  Output out;
  Open(out, "avi");
  Encoder video, audio;
  AddVideo(out, video, film);
  AddAudio(out, audio, "mp2", sound, 128000);
  Check(avio_open(&out.Format->pb, out.Path.c_str(), AVIO_FLAG_WRITE), out.Path.c_str());
  Check(avformat_write_header(out.Format, nullptr), "header");
  WriteVideo(out, video, film);
  WriteAudio(out, audio, sound);
  return Finish(out);
}
