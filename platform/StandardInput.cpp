/*
 * Wraps a duplicate of descriptor 0 in a stream; both share one file offset, so reads through
 * either advance the other.
 */
#include "platform/StandardInput.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/Exceptions.hpp"

namespace corvane {

std::unique_ptr<TStream> OpenStandardInput() {
  const int Handle = ::dup(STDIN_FILENO);
  if (Handle < 0) throw EFOpenError("Cannot open standard input. " + std::generic_category().message(errno));
  return TFileStream::Adopt(u"-", Handle);
}

}  // namespace corvane
