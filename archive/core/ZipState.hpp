// What an archive object holds, for its own members and for the engine's code that works for it:
// the entry stream finds an entry's password here, the entry reader the threads of the call.
// Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"
#include "archive/crypto/PasswordKeeper.hpp"
#include "archive/io/CachedStream.hpp"
#include "archive/run/ProgressTally.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

struct TZipFile::TState {
  static TState& Of(TZipFile& Zip) { return *Zip.FState; }

  TZipMode Mode = zmClosed;
  // The view of the archive stream (FileStream's, or the caller's) that every operation uses.
  TStream* Stream = nullptr;
  std::unique_ptr<TFileStream> FileStream;
  // The new file that replaces FileStream's at Close, in zmReadWrite by name; until the first
  // change it is empty (ReplacementEmpty) and everything is read from FileStream.
  std::unique_ptr<TReplacingFile> Replacement;
  bool ReplacementEmpty = false;
  std::unique_ptr<TCachedStream> Cache;
  // What Cache writes through to where the caller's stream is written forward only.
  std::unique_ptr<TStream> ForwardView;
  int64_t StartFileData = 0;
  int64_t EndFileData = 0;
  // Shared with the archive objects opened beside this one; changed only in a writable mode,
  // which never shares it.
  std::shared_ptr<std::vector<TZipHeader>> Files = std::make_shared<std::vector<TZipHeader>>();
  std::u16string Comment;
  // The archive comment's bytes as read, written back while Comment still reads as them.
  TRawByteString StoredComment;
  // What is wrong with the end records where the entries themselves read well; TestAll reports it.
  std::string DirectoryFault;
  TZipRecovery Recovery;
  bool UTF8Support = true;
  std::unique_ptr<TProgressTally> Progress;  // null while no handler is set
  // Shared with the archive objects opened beside this one.
  std::shared_ptr<TPasswordKeeper> Passwords = std::make_shared<TPasswordKeeper>();
  bool Encrypt = false;
  // The threads an entry read by its pieces may take (0: one per core), those of the call at hand.
  int PieceThreads = 0;
};

}  // namespace corvane
