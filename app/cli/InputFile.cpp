#include "app/cli/InputFile.hpp"

#include <algorithm>

#include "app/cli/CommandLine.hpp"
#include "platform/Paths.hpp"
#include "platform/ScratchFile.hpp"

namespace corvane {

std::unique_ptr<TStream> OpenInputFile(const std::u16string& FileName) {
  if (FileName == StandardInputName) return StandardInputStream();
  return std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
}

std::string InputFileShown(const std::u16string& FileName) {
  return FileName == StandardInputName ? "standard input" : "\"" + ToNativePath(FileName) + "\"";
}

bool ReadPiece(TStream& Input, char End, std::string& Piece) {
  Piece.clear();
  char Char = 0;
  bool Any = false;
  while (Input.Read(&Char, 1) == 1) {
    Any = true;
    if (Char == End) break;
    Piece += Char;
  }
  return Any;
}

std::string ReadAll(TStream& Input) {
  std::string All;
  constexpr size_t Piece = 64 * 1024;
  for (int32_t Got = Piece; Got > 0;) {
    const size_t Start = All.size();
    All.resize(Start + Piece);
    Got = Input.Read(All.data() + Start, static_cast<int32_t>(Piece));
    All.resize(Start + static_cast<size_t>(std::max(Got, 0)));
  }
  return All;
}

}  // namespace corvane
