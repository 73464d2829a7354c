#include "archive/format/CentralRecords.hpp"

#include <cstring>
#include <memory>

#include "archive/format/ZipRecords.hpp"
#include "platform/HugePages.hpp"

namespace corvane {

namespace {

// Far more than the largest record, 46 bytes and three members of up to 65,535.
constexpr size_t BlockSize = 1 << 20;

}  // namespace

int64_t ReadCentralRecords(TStream& Directory, uint64_t Count, std::vector<TZipHeader>& Files,
                           const std::function<void(TZipHeader&)>& Each) {
  AdviseHugePages(Files.data() + Files.size(), (Files.capacity() - Files.size()) * sizeof(TZipHeader));
  const std::unique_ptr<uint8_t[]> Block(new uint8_t[BlockSize]);
  size_t Begin = 0;
  size_t End = 0;
  bool Drained = false;
  int64_t Held = 0;
  for (uint64_t Entry = 0; Entry < Count; ++Entry) {
    // Made in its place, not moved there: a million moves of a header cost as much as reading.
    TZipHeader& Header = Files.emplace_back();
    try {
      size_t Used = 0;
      while ((Used = ReadCentralHeaderAt({Block.get() + Begin, End - Begin}, Header)) == 0) {
        if (Drained) {
          // What is left is not a whole record: the stream reader names its fault.
          TReadOnlyBytesStream Rest(Block.get() + Begin, End - Begin);
          Header = ReadCentralHeader(Rest);
          Used = static_cast<size_t>(Rest.Position());
          break;
        }
        std::memmove(Block.get(), Block.get() + Begin, End - Begin);
        End -= Begin;
        Begin = 0;
        const auto Room = static_cast<int32_t>(BlockSize - End);
        const int32_t Got = ReadAvailable(Directory, Block.get() + End, Room);
        End += static_cast<size_t>(Got);
        Drained = Got < Room;
      }
      Begin += Used;
      Held += static_cast<int64_t>(Used);
      Each(Header);
    } catch (...) {
      Files.pop_back();
      throw;
    }
  }
  return Held;
}

}  // namespace corvane
