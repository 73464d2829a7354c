// TFileStream on POSIX descriptors, held exclusively through flock while open.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "platform/Descriptor.hpp"
#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"
#include "platform/Stream.hpp"
#include "platform/StreamPosition.hpp"
#include "platform/Text.hpp"

namespace corvane {

static_assert(sizeof(off_t) == 8, "file streams need 64-bit offsets");

namespace {

std::string ReasonOf(int Error) { return std::generic_category().message(Error); }

[[noreturn]] void RaiseOpenError(const std::u16string& FileName, TFileMode Mode, const std::string& Reason) {
  const std::string Path = ToNativePath(FileName);
  if (Mode == fmCreate) throw EFCreateError("Cannot create file \"" + Path + "\". " + Reason);
  throw EFOpenError("Cannot open file \"" + Path + "\". " + Reason);
}

int OpenFlagsOf(TFileMode Mode) {
  switch (Mode) {
    case fmOpenRead:
    case fmOpenRead | fmShareDenyWrite:
    case fmOpenRead | fmShareDenyNone: return O_RDONLY;
    case fmOpenReadWrite: return O_RDWR;
    case fmCreate: return O_RDWR | O_CREAT;
    default: throw EArgumentOutOfRange();
  }
}

// Opens Native and refuses a folder; Info is what the descriptor leads to.
TDescriptor OpenFile(const std::u16string& FileName, const std::string& Native, TFileMode Mode, struct stat& Info) {
  int Handle = -1;
  do {
    Handle = ::open(Native.c_str(), OpenFlagsOf(Mode) | O_CLOEXEC, 0666);
  } while (Handle < 0 && errno == EINTR);
  if (Handle < 0) RaiseOpenError(FileName, Mode, ReasonOf(errno));
  TDescriptor File(Handle);
  if (::fstat(Handle, &Info) != 0) RaiseOpenError(FileName, Mode, ReasonOf(errno));
  if (S_ISDIR(Info.st_mode)) RaiseOpenError(FileName, Mode, ReasonOf(EISDIR));
  return File;
}

void Lock(const std::u16string& FileName, TFileMode Mode, int Handle) {
  int Locked = -1;
  do {
    Locked = ::flock(Handle, (Mode & fmShareDenyWrite) != 0 ? LOCK_SH | LOCK_NB : LOCK_EX | LOCK_NB);
  } while (Locked != 0 && errno == EINTR);
  if (Locked != 0) {
    RaiseOpenError(FileName, Mode,
                   errno == EWOULDBLOCK ? "The file is in use by another process" : ReasonOf(errno));
  }
}

// Whether Native still names the file Open describes: a holder that replaces its file by a
// rename lets go of the old one only after it, and a lock taken on the old one meanwhile holds
// nothing.
bool StillNamed(const std::string& Native, const struct stat& Open) {
  struct stat Named {};
  return ::stat(Native.c_str(), &Named) == 0 && Named.st_dev == Open.st_dev && Named.st_ino == Open.st_ino;
}

// Opens, refuses folders, takes the lock of the file the name gives once it is taken, and only
// then empties a created file, so a refused opener never touches a file someone else holds.
int OpenExclusive(const std::u16string& FileName, TFileMode Mode) {
  if (HasInvalidPathChars(FileName)) RaiseOpenError(FileName, Mode, "Illegal characters in path");
  const std::string Native = ToNativePath(FileName);
  struct stat Info {};
  TDescriptor File = OpenFile(FileName, Native, Mode, Info);
  if ((Mode & fmShareDenyNone) != 0) return File.Release();
  Lock(FileName, Mode, File.Get());
  while (S_ISREG(Info.st_mode) && !StillNamed(Native, Info)) {
    File = OpenFile(FileName, Native, Mode, Info);
    Lock(FileName, Mode, File.Get());
  }
  if (Mode == fmCreate) {
    // ext4 flushes a file on close once it was cut to 0 bytes, which makes writing many small
    // files several times slower; a file that is already empty is left as it is.
    if (::fstat(File.Get(), &Info) != 0) RaiseOpenError(FileName, Mode, ReasonOf(errno));
    if (Info.st_size > 0 && ::ftruncate(File.Get(), 0) != 0) RaiseOpenError(FileName, Mode, ReasonOf(errno));
  }
  return File.Release();
}

// The disk itself refusing a write, which a caller must hear of as such, rather than a stream
// that takes no more (a descriptor opened for reading).
bool DiskRefused(int Error) { return Error == ENOSPC || Error == EDQUOT || Error == EIO || Error == EFBIG; }

int64_t DescriptorSize(int Handle) {
  struct stat Info {};
  if (::fstat(Handle, &Info) != 0) throw EStreamError(ReasonOf(errno));
  return Info.st_size;
}

}  // namespace

TFileStream::TFileStream(const std::u16string& FileName, TFileMode Mode)
    : FFileName(FileName), FHandle(OpenExclusive(FileName, Mode)) {}

TFileStream::TFileStream(const std::u16string& FileName, int Handle, TAdopted)
    : FFileName(FileName), FHandle(Handle) {}

std::unique_ptr<TFileStream> TFileStream::Adopt(const std::u16string& FileName, int Handle) {
  return std::unique_ptr<TFileStream>(new TFileStream(FileName, Handle, TAdopted{}));
}

TFileStream::~TFileStream() { ::close(FHandle); }

int32_t TFileStream::Read(void* Buffer, int32_t Count) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  int32_t Done = 0;
  while (Done < Count) {
    const ssize_t Got = ::read(FHandle, Target + Done, static_cast<size_t>(Count - Done));
    if (Got < 0 && errno == EINTR) continue;
    // A failing disk must not pass for the end of the file.
    if (Got < 0) throw EReadError();
    if (Got == 0) break;
    Done += static_cast<int32_t>(Got);
  }
  return Done;
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
  const auto* Source = static_cast<const uint8_t*>(Buffer);
  int32_t Done = 0;
  while (Done < Count) {
    const ssize_t Put = ::write(FHandle, Source + Done, static_cast<size_t>(Count - Done));
    if (Put < 0 && errno == EINTR) continue;
    if (Put < 0 && DiskRefused(errno)) throw EWriteError(ReasonOf(errno));
    if (Put <= 0) break;
    Done += static_cast<int32_t>(Put);
  }
  return Done;
}

void TFileStream::WriteAt(int64_t Offset, const void* Buffer, size_t Count) {
  const auto* Source = static_cast<const uint8_t*>(Buffer);
  for (size_t Done = 0; Done < Count;) {
    const ssize_t Put = ::pwrite(FHandle, Source + Done, Count - Done, static_cast<off_t>(Offset + Done));
    if (Put < 0 && errno == EINTR) continue;
    if (Put < 0 && DiskRefused(errno)) throw EWriteError(ReasonOf(errno));
    if (Put <= 0) throw EWriteError();
    Done += static_cast<size_t>(Put);
  }
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int Whence = SEEK_SET;
  switch (Origin) {
    case soBeginning: Whence = SEEK_SET; break;
    case soCurrent: Whence = SEEK_CUR; break;
    case soEnd: Whence = SEEK_END; break;
    default: throw EArgumentOutOfRange();
  }
  const off_t Result = ::lseek(FHandle, static_cast<off_t>(Offset), Whence);
  if (Result < 0) {
    if (errno == EINVAL || errno == EOVERFLOW) RaiseInvalidStreamPosition();
    throw EStreamError(ReasonOf(errno));
  }
  return Result;
}

int64_t TFileStream::Size() { return DescriptorSize(FHandle); }

void TFileStream::Truncate() {
  if (::ftruncate(FHandle, static_cast<off_t>(Position())) != 0) throw EWriteError();
}

namespace {

// Reads a file's descriptor at positions of its own, so that threads read one file at once.
class TFileReader final : public TStream {
public:
  explicit TFileReader(int Handle) : FHandle(Handle) {}

  int32_t Read(void* Buffer, int32_t Count) override {
    auto* Target = static_cast<uint8_t*>(Buffer);
    int32_t Done = 0;
    while (Done < Count) {
      const ssize_t Got = ::pread(FHandle, Target + Done, static_cast<size_t>(Count - Done), FPosition);
      if (Got < 0 && errno == EINTR) continue;
      if (Got < 0) throw EReadError();
      if (Got == 0) break;
      Done += static_cast<int32_t>(Got);
      FPosition += Got;
    }
    return Done;
  }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    FPosition = SeekTarget(Offset, Origin, FPosition, Origin == soEnd ? Size() : 0);
    return FPosition;
  }
  int64_t Size() override { return DescriptorSize(FHandle); }

private:
  int FHandle;
  int64_t FPosition = 0;
};

}  // namespace

std::unique_ptr<TStream> TFileStream::OpenReader() { return std::make_unique<TFileReader>(FHandle); }

void TFileStream::CopyRange(TFileStream& Source, int64_t From, int64_t Count) {
  off_t In = static_cast<off_t>(From);
  off_t Out = static_cast<off_t>(Position());
  for (int64_t Left = Count; Left > 0;) {
    const ssize_t Copied = ::copy_file_range(Source.FHandle, &In, FHandle, &Out, static_cast<size_t>(Left), 0);
    if (Copied < 0 && errno == EINTR) continue;
    if (Copied < 0 && DiskRefused(errno)) throw EWriteError(ReasonOf(errno));
    if (Copied < 0) {
      // Where the kernel cannot copy between these files, through memory.
      Seek(Out, soBeginning);
      Source.Seek(In, soBeginning);
      CopyFrom(Source, Left);
      return;
    }
    if (Copied == 0) throw EReadError();
    Left -= Copied;
  }
  Seek(Out, soBeginning);
}

void TFileStream::Sync() {
  if (::fsync(FHandle) != 0) throw EWriteError(ReasonOf(errno));
}

void TFileStream::SetPermissions(uint32_t Mode) {
  if (::fchmod(FHandle, static_cast<mode_t>(Mode)) != 0) throw EWriteError(ReasonOf(errno));
}

TDateTime TFileStream::LastWriteTime() const {
  struct stat Info {};
  if (::fstat(FHandle, &Info) != 0) throw EStreamError(ReasonOf(errno));
  return LocalTimeOf(Info.st_mtime);
}

void TFileStream::SetAttributes(std::optional<TFileTime> Modified, std::optional<uint32_t> Mode) {
  SetAttributesOf(FHandle, ToNativePath(FFileName), Modified, Mode);
}

}  // namespace corvane
