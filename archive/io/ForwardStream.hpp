// A stream that can only be read from start to end, such as a pipe, as the walk over local
// headers reads it. Internal to the engine.
#pragma once

#include <cstdint>

#include "platform/Stream.hpp"

namespace corvane {

// Source's bytes from its position on, which is position 0 here. The last bytes read are kept, so
// a reader may go back within them (a decompressor hands back what it read past its data's end, a
// descriptor is looked at again); a seek forward reads and drops. Seeking back beyond them raises
// EStreamError "Invalid stream position"; so does soEnd before the source has ended.
class TForwardStream final : public TStream {
public:
  // As much as a reader of an entry goes back: the block a decompressor reads ahead, or an entry
  // read whole into memory and then again through its stream where it did not check out.
  static constexpr int64_t DefaultKept = 4 << 20;

  explicit TForwardStream(TStream& Source, int64_t Kept = DefaultKept);

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // refused: 0
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // Once the source has ended, its length; until then the farthest position, nothing being known.
  int64_t Size() override;

  // Whether Source has ended and every byte of it is at or before Position.
  bool Ended() const { return FEnded; }

private:
  // Reads more of Source behind what is kept, dropping what lies more than FKept behind the
  // position; false once Source has ended.
  bool Fetch();

  TStream& FSource;
  const int64_t FKept;
  TBytes FBytes;           // Source's bytes from FStart on
  int64_t FStart = 0;
  int64_t FPosition = 0;
  bool FEnded = false;
};

}  // namespace corvane
