// Deleting entries: the bytes of the entries that stay close up, and the directory follows them.
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "archive/ZipFile.hpp"
#include "archive/core/ZipState.hpp"
#include "archive/format/ZipFormat.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/io/CachedStream.hpp"
#include "archive/run/ProgressTally.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

namespace {

constexpr int32_t MoveBufferSize = 1024 * 1024;

// The bytes from one local header to the next header or the directory: everything that belongs
// to the entries starting there, their data descriptors included, and whatever else a writer
// left in between.
struct TStretch {
  int64_t Start = 0;
  int64_t End = 0;
  std::vector<int> Entries;  // starting at Start
  bool Kept = false;         // some of them stay
  int64_t NewStart = 0;
};

std::vector<TStretch> StretchesOf(const std::vector<TZipHeader>& Files, const std::vector<bool>& Deleting,
                                  int64_t Base, int64_t DataEnd) {
  std::map<int64_t, TStretch> ByStart;
  for (size_t I = 0; I < Files.size(); ++I) {
    const int64_t Start = Base + AsPosition(Files[I].LocalHeaderOffset);
    TStretch& Stretch = ByStart[Start];
    Stretch.Start = Start;
    Stretch.Entries.push_back(static_cast<int>(I));
    Stretch.Kept = Stretch.Kept || !Deleting[I];
  }
  std::vector<TStretch> Stretches;
  for (auto& [Start, Stretch] : ByStart) Stretches.push_back(std::move(Stretch));
  for (size_t I = 0; I < Stretches.size(); ++I)
    Stretches[I].End = I + 1 < Stretches.size() ? Stretches[I + 1].Start : std::max(DataEnd, Stretches[I].Start);
  return Stretches;
}

// The bytes of an entry from its local header to the end of its data; none where no local
// header reads at Start.
std::optional<uint64_t> StoredLength(TStream& Archive, int64_t Start, const TZipHeader& Entry) {
  Archive.Seek(Start, soBeginning);
  TZipHeader Local;
  if (!ReadLocalFixed(Archive, Local)) return std::nullopt;
  return uint64_t{SignatureSize + LocalHeaderFixedSize} + Local.FileNameLength + Local.ExtraFieldLength +
         Entry.CompressedSize;
}

// An entry that stays must lie within its stretch: one whose data runs into the next entry's
// (as in archives built to overlap) or into the directory would be cut by the move. One whose
// local header does not read moves as the bytes it is.
void CheckWithin(TStream& Archive, const TStretch& Stretch, const std::vector<TZipHeader>& Files,
                 int64_t DataEnd) {
  for (const int Index : Stretch.Entries) {
    bool Apart = Stretch.Start < DataEnd;
    if (Apart) {
      const std::optional<uint64_t> Length =
          StoredLength(Archive, Stretch.Start, Files[static_cast<size_t>(Index)]);
      Apart = !Length || *Length <= static_cast<uint64_t>(Stretch.End - Stretch.Start);
    }
    if (!Apart) throw EZipException("Cannot delete entries: the data of the entries overlap");
  }
}

// Count bytes from From to To, lower in the same stream, a buffer at a time in order, so that
// nothing is overwritten before it is read.
void MoveDown(TStream& Archive, int64_t From, int64_t To, int64_t Count) {
  TBytes Buffer(static_cast<size_t>(std::min<int64_t>(Count, MoveBufferSize)));
  for (int64_t Done = 0; Done < Count;) {
    const int32_t Length = static_cast<int32_t>(std::min<int64_t>(Count - Done, MoveBufferSize));
    Archive.Seek(From + Done, soBeginning);
    ReadChecked(Archive, Buffer.data(), Length);
    Archive.Seek(To + Done, soBeginning);
    WriteChecked(Archive, Buffer.data(), Length);
    Done += Length;
  }
}

}  // namespace

void TZipFile::Delete(const std::vector<int>& Indices) {
  CheckWritable();
  std::vector<bool> Deleting(FState->Files->size());
  for (const int Index : Indices) {
    Entry(Index);
    Deleting[static_cast<size_t>(Index)] = true;
  }
  if (std::find(Deleting.begin(), Deleting.end(), true) == Deleting.end()) return;

  std::vector<TStretch> Stretches =
      StretchesOf(*FState->Files, Deleting, FState->StartFileData, FState->EndFileData);
  const int64_t First = Stretches.front().Start;
  int64_t Kept = 0;
  for (TStretch& Stretch : Stretches) {
    if (!Stretch.Kept) continue;
    CheckWithin(*FState->Stream, Stretch, *FState->Files, FState->EndFileData);
    Stretch.NewStart = First + Kept;
    Kept += Stretch.End - Stretch.Start;
  }

  const TProgressTally::TCall Call(FState->Progress.get(), Kept);
  const auto Report = [&](const TStretch& Stretch) {
    if (!FState->Progress) return;
    const auto Staying = std::find_if(Stretch.Entries.begin(), Stretch.Entries.end(), [&](int Index) {
      return !Deleting[static_cast<size_t>(Index)];
    });
    FState->Progress->StartEntry((*FState->Files)[static_cast<size_t>(*Staying)].FileName.Text());
    FState->Progress->Advance(Stretch.End - Stretch.Start);
  };
  if (FState->Replacement) {
    // A new copy of what stays, so that a failure here leaves the archive object as it was;
    // taken from the old file itself where nothing was changed yet.
    auto Replacement = std::make_unique<TReplacingFile>(FState->FileStream->FileName(), laFollow);
    TFileStream& Old = FState->ReplacementEmpty ? *FState->FileStream : FState->Replacement->Stream();
    Replacement->Stream().CopyRange(Old, 0, First);
    Replacement->Stream().Seek(First, soBeginning);
    for (const TStretch& Stretch : Stretches) {
      if (!Stretch.Kept) continue;
      Replacement->Stream().CopyRange(Old, Stretch.Start, Stretch.End - Stretch.Start);
      Replacement->Stream().Seek(Stretch.NewStart + Stretch.End - Stretch.Start, soBeginning);
      Report(Stretch);
    }
    FState->Cache = std::make_unique<TCachedStream>(Replacement->Stream());
    FState->Stream = FState->Cache.get();
    FState->Replacement = std::move(Replacement);
    FState->ReplacementEmpty = false;
  } else {
    // A caller's stream is changed in place, as every change to it is.
    for (const TStretch& Stretch : Stretches) {
      if (!Stretch.Kept) continue;
      if (Stretch.NewStart != Stretch.Start)
        MoveDown(*FState->Stream, Stretch.Start, Stretch.NewStart, Stretch.End - Stretch.Start);
      Report(Stretch);
    }
  }

  for (const TStretch& Stretch : Stretches) {
    for (const int Index : Stretch.Entries)
      (*FState->Files)[static_cast<size_t>(Index)].LocalHeaderOffset =
          static_cast<uint64_t>(Stretch.NewStart - FState->StartFileData);
  }
  std::vector<TZipHeader> Remaining;
  Remaining.reserve(FState->Files->size());
  for (size_t I = 0; I < FState->Files->size(); ++I) {
    if (!Deleting[I]) Remaining.push_back(std::move((*FState->Files)[I]));
  }
  *FState->Files = std::move(Remaining);
  FState->EndFileData = First + Kept;
}

}  // namespace corvane
