// Clip videos of any content through the video decoder: refused, or read to their end with
// every picture whole and the sound in whole frames; a file that claims endless pictures
// is cut short here, not by the decoder.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "media/video_decoder.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  const std::string path = FuzzFile("CLIP.AVI", data, size);
  const int32_t channels = size % 2 ? 1 : 2;
  VideoDecoder video;
  if (!video.Open(path, 22050, channels)) return 0;
  VideoFrame frame;
  for (int i = 0; i < 64 && video.NextFrame(frame); ++i) {
    if (frame.Width <= 0 || frame.Height <= 0 ||
        frame.Rgb.size() != static_cast<size_t>(frame.Width) * frame.Height * 3)
      __builtin_trap();
    if (video.TakeSound().size() % channels != 0) __builtin_trap();
  }
  return 0;
}
