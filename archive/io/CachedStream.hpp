// A view of the archive stream with the same positions and size that serves reads from one
// cached block, so that reading many small records and entries costs one read of the stream per
// block instead of a read and a seek per record. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Stream.hpp"

namespace corvane {

class TCachedStream : public TStream {
public:
  static constexpr int32_t DefaultBlockSize = 256 * 1024;

  // Source is borrowed; the view starts at its position.
  explicit TCachedStream(TStream& Source, int32_t BlockSize = DefaultBlockSize);

  // Fewer bytes than asked only where Source ends.
  int32_t Read(void* Buffer, int32_t Count) override;
  // Straight through to Source, dropping the block.
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FSource.Size(); }
  // Source cut at the view's position.
  void Truncate() override;
  // Source's reader.
  std::unique_ptr<TStream> OpenReader() override { return FSource.OpenReader(); }

  // Forgets the block, after Source was written other than through the view.
  void Discard() { FBlockLength = 0; }

private:
  int32_t ReadSource(uint8_t* Buffer, int32_t Count);
  // Source, moved to the view's position.
  TStream& SourceAtPosition();

  TStream& FSource;
  int64_t FPosition;
  int64_t FSourcePosition;  // where Source stands
  // Not filled with zeros first: a small archive's listing would pay for a whole block's pages.
  std::unique_ptr<uint8_t[]> FBlock;
  int32_t FBlockSize;
  int64_t FBlockStart = 0;
  int64_t FBlockLength = 0;
};

}  // namespace corvane
