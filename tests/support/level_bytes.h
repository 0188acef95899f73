// Level files built byte by byte from the layout table, independently of the writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct LevelBytes {
  std::vector<uint8_t> Bytes;

  LevelBytes& U8(uint8_t v) {
    Bytes.push_back(v);
    return *this;
  }
  LevelBytes& I32(int32_t v) {
    for (int i = 0; i < 4; ++i) Bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
  }
  LevelBytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return I32(int32_t(v));
  }
  LevelBytes& Str(const std::string& s, uint8_t fill = 0) {
    U8(uint8_t(s.size()));
    Bytes.insert(Bytes.end(), s.begin(), s.end());
    Bytes.insert(Bytes.end(), 255 - s.size(), fill);
    return *this;
  }
};

// A whole level: a grid of sx * sy * sz cells whose object is (i % 7), light 128 + (i % 3),
// stretch i % 101; clip spot 4 and event 9 in use; the given sentries.
inline std::vector<uint8_t> MakeLevelBytes(int32_t sx, int32_t sy, int32_t sz,
                                           const std::vector<std::vector<float>>& sentries,
                                           int32_t sentryCount) {
  LevelBytes b;
  b.Str("STANDARD.BNK", 0xAA);
  for (int32_t v : {sx, sy, sz, 1, 2, 3, 8192, 4, 5, 6}) b.I32(v);
  const int64_t n = int64_t(sx) * sy * sz;
  for (int64_t i = 0; i < n; ++i) b.U8(uint8_t(i % 7)).U8(0);
  for (int64_t i = 0; i < n; ++i) b.U8(uint8_t(128 + i % 3));
  for (int64_t i = 0; i < n; ++i) b.U8(uint8_t(i % 101));
  for (int i = 0; i < 256; ++i) {
    if (i == 4)
      b.I32(7).I32(8).I32(9).I32(3);
    else
      b.I32(-666).I32(0).I32(0).I32(0);
  }
  b.Str("A \"quoted\" level").Str("Somebody").U8(2).I32(sentryCount).I32(4242);
  for (const auto& s : sentries) b.F32(s[0]).F32(s[1]).F32(s[2]).F32(s[3]);
  for (int i = 0; i < 256; ++i) {
    if (i == 9)
      b.I32(5).I32(1).I32(2).I32(3).I32(4).I32(1234).U8(2).U8(0xEE).U8(0xEE).U8(0xEE);
    else
      b.I32(0).I32(-666).I32(0).I32(0).I32(0).I32(0).U8(0).U8(0).U8(0).U8(0);
  }
  b.U8(10).U8(20).U8(30);
  return b.Bytes;
}
