/*
 * Opens what an option names for reading, standard input included, and reads it piecewise up to an
 * end character or as a whole.
 */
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

bool ReadUntil(TStream& Input, char End, std::string& Text) {
  Text.clear();
  char Char = 0;
  // Tells an empty piece from the end of the input: "a\n\n" read up to line feeds gives "a", then
  // an empty text with true, then false.
  bool Any = false;
  while (Input.Read(&Char, 1) == 1) {
    Any = true;
    if (Char == End) break;
    Text += Char;
  }
  return Any;
}

std::string ReadAll(TStream& Input) {
  std::string All;
  constexpr size_t BufferSize = 64 * 1024;
  // The first value only lets the loop begin. A short read does not end it, since a pipe may give
  // less than was asked for; zero or a negative result does.
  for (int32_t Got = BufferSize; Got > 0;) {
    const size_t Start = All.size();
    All.resize(Start + BufferSize);
    Got = Input.Read(All.data() + Start, static_cast<int32_t>(BufferSize));
    All.resize(Start + static_cast<size_t>(std::max(Got, 0)));
  }
  return All;
}

}  // namespace corvane
