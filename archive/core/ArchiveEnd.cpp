#include "archive/core/ArchiveEnd.hpp"

#include <algorithm>
#include <array>

namespace corvane {

namespace {

constexpr int64_t EndSearchRange = 65535;
constexpr int32_t EndSearchStep = 1024;
constexpr int32_t EndSearchWindow = EndSearchStep + SignatureSize;  // neighbours share a signature's width
constexpr int32_t EndRecordSize = SignatureSize + EndRecordFixedSize;
constexpr int32_t LocatorSize = SignatureSize + Zip64LocatorFixedSize;
constexpr int32_t Zip64EndRecordSize = SignatureSize + Zip64EndRecordFixedSize;

// Count bytes at Position; false where the stream holds fewer.
bool ReadAt(TStream& Stream, int64_t Position, uint8_t* Buffer, int32_t Count) {
  if (Position < 0) return false;
  Stream.Seek(Position, soBeginning);
  return ReadAvailable(Stream, Buffer, Count) == Count;
}

bool SignatureAt(TStream& Stream, int64_t Position, uint32_t Signature) {
  TSignatureBytes Bytes{};
  return ReadAt(Stream, Position, Bytes.data(), SignatureSize) && UnpackSignature(Bytes) == Signature;
}

// Reads the ZIP64 end record that the locator before the end record at Start points to, where it
// says or, behind a stub, right before the locator.
void ReadZip64End(TStream& Stream, int64_t Start, TArchiveEnd& End) {
  const int64_t LocatorAt = Start - LocatorSize;
  TZip64LocatorBytes Fixed{};
  if (!SignatureAt(Stream, LocatorAt, Zip64LocatorSignature) ||
      !ReadAt(Stream, LocatorAt + SignatureSize, Fixed.data(), Zip64LocatorFixedSize))
    return;
  const TZip64Locator Locator = UnpackZip64Locator(Fixed);
  End.Split = End.Split || Locator.TotalDisks > 1 || Locator.Zip64EndRecordDisk != 0;
  for (const int64_t At : {AsPosition(Locator.Zip64EndRecordOffset), LocatorAt - Zip64EndRecordSize}) {
    TZip64EndRecordBytes Record{};
    if (!SignatureAt(Stream, At, Zip64EndRecordSignature) ||
        !ReadAt(Stream, At + SignatureSize, Record.data(), Zip64EndRecordFixedSize))
      continue;
    const TZip64EndRecord Zip64 = UnpackZip64EndRecord(Record);
    End.TotalEntries = Zip64.TotalEntries;
    End.DirectorySize = Zip64.CentralDirSize;
    End.DirectoryOffset = Zip64.CentralDirOffset;
    End.DirectoryEnd = At;
    End.Split = End.Split || Zip64.DiskNumber != 0 || Zip64.CentralDirStartDisk != 0;
    return;
  }
}

TArchiveEnd ReadEnd(TStream& Stream, int64_t Start) {
  TEndRecordBytes Fixed{};
  Stream.Seek(Start + SignatureSize, soBeginning);
  ReadChecked(Stream, Fixed.data(), EndRecordFixedSize);
  const TZipEndRecord Record = UnpackEndRecord(Fixed);
  TArchiveEnd End;
  End.EndRecordStart = Start;
  End.CommentLength = Record.CommentLength;
  End.TotalEntries = Record.TotalEntries;
  End.DirectorySize = Record.CentralDirSize;
  End.DirectoryOffset = Record.CentralDirOffset;
  End.DirectoryEnd = Start;
  const auto OtherDisk = [](uint16_t Disk) { return Disk != 0 && Disk != Zip64Escape16; };
  End.Split = OtherDisk(Record.DiskNumber) || OtherDisk(Record.CentralDirStartDisk);
  ReadZip64End(Stream, Start, End);
  return End;
}

// Whether the end record's comment reaches the end of the stream (a record inside a comment ends
// before it) and its directory stands where it says, ending where the end records begin, or would
// stand there behind a stub; for a stub, sets the shift of its offsets.
bool Confirmed(TStream& Stream, int64_t Size, TArchiveEnd& End) {
  if (End.EndRecordStart + EndRecordSize + End.CommentLength < Size) return false;
  const int64_t Claimed = AsPosition(End.DirectoryOffset);
  const int64_t Actual = End.DirectoryEnd - AsPosition(End.DirectorySize);
  if (Actual == Claimed) return End.TotalEntries == 0 || SignatureAt(Stream, Claimed, CentralHeaderSignature);
  // A stub before the entries: they begin where it ends.
  const int64_t Shift = Actual - Claimed;
  if (End.TotalEntries == 0 || Shift <= 0 || !SignatureAt(Stream, Actual, CentralHeaderSignature) ||
      !SignatureAt(Stream, Shift, LocalHeaderSignature))
    return false;
  End.Shift = Shift;
  return true;
}

}  // namespace

std::optional<TArchiveEnd> FindArchiveEnd(TStream& Stream) {
  const int64_t Size = Stream.Size();
  const int64_t MaxBack = std::min(Size, EndSearchRange);
  std::optional<TArchiveEnd> Last;
  int64_t LowestSeen = Size;  // neighbouring windows share a signature's width
  std::array<uint8_t, EndSearchWindow> Window{};
  for (int64_t Offset = SignatureSize; Offset < MaxBack;) {
    Offset = std::min<int64_t>(Offset + EndSearchStep, MaxBack);
    const auto Length = static_cast<int32_t>(std::min<int64_t>(Offset, EndSearchWindow));
    const int64_t WindowStart = Size - Offset;
    Stream.Seek(WindowStart, soBeginning);
    ReadChecked(Stream, Window.data(), Length);
    for (int32_t At = Length - SignatureSize; At >= 0; --At) {
      TSignatureBytes Candidate{};
      std::copy_n(Window.begin() + At, SignatureSize, Candidate.begin());
      const int64_t Start = WindowStart + At;
      if (Start >= LowestSeen || UnpackSignature(Candidate) != EndRecordSignature || Size - Start < EndRecordSize)
        continue;
      LowestSeen = Start;
      TArchiveEnd End = ReadEnd(Stream, Start);
      if (Confirmed(Stream, Size, End)) return End;
      if (!Last) Last = End;
    }
  }
  return Last;
}

}  // namespace corvane
