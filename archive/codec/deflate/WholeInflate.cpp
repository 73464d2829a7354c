/*
 * Inflates a complete deflate stream from one memory block into another, using one libdeflate
 * decompressor for call after call. Both methods demand that Out be filled exactly; they differ in
 * whether bytes may follow the stream in Data.
 */
#include "archive/codec/deflate/WholeInflate.hpp"

#include <libdeflate.h>

#include <new>

namespace corvane {

TWholeInflate::TWholeInflate() : FDecompressor(libdeflate_alloc_decompressor()) {
  if (!FDecompressor) throw std::bad_alloc();
}

TWholeInflate::~TWholeInflate() = default;

void TWholeInflate::TFree::operator()(libdeflate_decompressor* Decompressor) const {
  libdeflate_free_decompressor(Decompressor);
}

// Without a place for the size it reached, libdeflate reports output shorter than the room as a
// failure of its own.
bool TWholeInflate::InflateExactly(std::span<const uint8_t> Data, std::span<uint8_t> Out) {
  return libdeflate_deflate_decompress(FDecompressor.get(), Data.data(), Data.size(), Out.data(), Out.size(),
                                       nullptr) == LIBDEFLATE_SUCCESS;
}

bool TWholeInflate::InflateWholly(std::span<const uint8_t> Data, std::span<uint8_t> Out) {
  size_t Taken = 0;
  size_t Made = 0;
  // Success alone allows a stream that ends early in Data: if Data has 100 bytes and the stream
  // ends after 90, Taken is 90 and the result is false.
  return libdeflate_deflate_decompress_ex(FDecompressor.get(), Data.data(), Data.size(), Out.data(), Out.size(),
                                          &Taken, &Made) == LIBDEFLATE_SUCCESS &&
         Taken == Data.size() && Made == Out.size();
}

TWholeInflate& TWholeInflate::OfThisThread() {
  // One for each thread, as a decompressor must not serve two calls at once.
  thread_local TWholeInflate Inflate;
  return Inflate;
}

}  // namespace corvane
