// libdeflate's decompressor, which inflates a whole deflate stream from memory to memory several
// times faster than zlib's stream does. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

struct libdeflate_decompressor;

namespace corvane {

class TWholeInflate {
public:
  TWholeInflate();
  ~TWholeInflate();
  TWholeInflate(const TWholeInflate&) = delete;
  TWholeInflate& operator=(const TWholeInflate&) = delete;

  // Whether Data is a deflate stream that ends after filling exactly all of Out: one that falls
  // short of it, runs past it or is damaged gives false, whatever it left in Out.
  bool InflateExactly(std::span<const uint8_t> Data, std::span<uint8_t> Out);
  // As InflateExactly, and the stream's end is the end of Data too.
  bool InflateWholly(std::span<const uint8_t> Data, std::span<uint8_t> Out);

  // The calling thread's, made on its first use: setting one up costs more than inflating a small
  // entry.
  static TWholeInflate& OfThisThread();

private:
  struct TFree {
    void operator()(libdeflate_decompressor* Decompressor) const;
  };
  std::unique_ptr<libdeflate_decompressor, TFree> FDecompressor;
};

}  // namespace corvane
