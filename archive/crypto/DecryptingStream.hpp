// The decryption layer of an entry's stream stack, between its stored bytes and its decompressor.
// Internal to the engine.
#pragma once

#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// The ciphertext from Source's position to its end, read plain, but for the last Trailer bytes,
// which follow the data (an authentication code) and are held back: Source need not know where
// the data ends before it ends, as an entry read from a pipe does not. A read fills its buffer
// unless the data ends, as the stored method's readers expect; a reader may hand back what it
// read last (a decompressor does at its stream's end). Seeks go forwards by reading.
class TDecryptingStream : public TStream {
public:
  TDecryptingStream(TStream& Source, size_t Trailer) : FSource(Source), FTrailer(Trailer) {}

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // refused: 0
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Whether what follows the data vouches for all of it, which is first read to its end; true
  // where nothing follows.
  virtual bool Authentic() { return true; }
  // Whether the entry's CRC-32 is to be checked: AE-2 stores none.
  virtual bool KeepsCrc() const { return true; }

protected:
  // The next Count bytes of ciphertext, made plain in place.
  virtual void Decrypt(uint8_t* Data, size_t Count) = 0;
  // Decrypts what the reader left of the data; Trailer() then holds what follows it, fewer bytes
  // than Trailer where the data was cut short.
  void ReadToEnd();
  const TBytes& Trailer() const { return FHeld; }

private:
  int32_t ReadNew(uint8_t* Buffer, int32_t Count);
  // Up to Count bytes of Source, fewer only where it ends.
  int32_t ReadSource(uint8_t* Buffer, int32_t Count);

  TStream& FSource;
  const size_t FTrailer;
  TBytes FHeld;        // the last bytes read, up to FTrailer, which may be the trailer
  int64_t FTaken = 0;  // ciphertext read and decrypted
  TBytes FLast;        // the last read's plain bytes, for a reader that hands some back
  size_t FReplay = 0;  // bytes at FLast's end handed back, to be read again
};

}  // namespace corvane
