#include "tests/support/Streams.hpp"

namespace corvane::test {

TBytes ReadToEnd(TStream& Stream, int32_t PieceSize) {
  TBytes Result;
  TBytes Piece(static_cast<size_t>(PieceSize));
  while (const int32_t Got = Stream.Read(Piece.data(), PieceSize))
    Result.insert(Result.end(), Piece.begin(), Piece.begin() + Got);
  return Result;
}

}  // namespace corvane::test
