/*
 * Opens or duplicates a descriptor and hands it to TFileStream::Adopt, raising before any stream
 * exists when the system refuses. A scratch file needs no later deletion, since it is unnamed or
 * unlinked before it is returned.
 */
#include "platform/ScratchFile.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

// An empty TMPDIR counts as unset.
std::string TemporaryFolder() {
  const char* Folder = std::getenv("TMPDIR");
  return Folder != nullptr && *Folder != '\0' ? Folder : "/tmp";
}

}  // namespace

std::unique_ptr<TFileStream> CreateScratchFile() {
  const std::string Folder = TemporaryFolder();
  int Handle = ::open(Folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (Handle < 0) {
    // Where the file system has no unnamed files, a named one is unlinked at once.
    std::string Template = Folder + "/corvane-XXXXXX";
    // mkostemp writes the chosen name over the X's in Template, which is why unlink can use it
    // afterwards.
    Handle = ::mkostemp(Template.data(), O_CLOEXEC);
    if (Handle >= 0) ::unlink(Template.c_str());
  }
  if (Handle < 0) {
    throw EFCreateError("Cannot create a temporary file in \"" + Folder + "\". " +
                        std::generic_category().message(errno));
  }
  return TFileStream::Adopt(FromNativePath(Folder), Handle);
}

std::unique_ptr<TFileStream> StandardInputStream() {
  // The duplicate shares its file offset with the original, so reading through one also advances
  // the other.
  const int Handle = ::dup(STDIN_FILENO);
  if (Handle < 0) throw EReadError(std::generic_category().message(errno));
  return TFileStream::Adopt(u"-", Handle);
}

std::unique_ptr<TFileStream> StandardOutputStream() {
  const int Handle = ::dup(STDOUT_FILENO);
  if (Handle < 0) throw EWriteError(std::generic_category().message(errno));
  return TFileStream::Adopt(u"-", Handle);
}

}  // namespace corvane
