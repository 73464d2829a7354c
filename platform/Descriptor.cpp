/*
 * Changes attributes through the open descriptor, so Path serves only the error messages, and an
 * absent optional leaves its attribute as it was.
 */
#include "platform/Descriptor.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/Exceptions.hpp"

namespace corvane {

void SetAttributesOf(int Handle, const std::string& Path, std::optional<TFileTime> Modified,
                     std::optional<uint32_t> Mode) {
  if (Mode && ::fchmod(Handle, static_cast<mode_t>(*Mode)) != 0) {
    throw EInOutError("Cannot set the permissions of \"" + Path + "\". " +
                      std::generic_category().message(errno));
  }
  if (Modified) {
    // futimens reads the access time first and the modification time second, so the omitted entry
    // has to lead.
    const timespec Times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(Modified->Seconds), Modified->Nanoseconds}};
    if (::futimens(Handle, Times) != 0) {
      throw EInOutError("Cannot set the time of \"" + Path + "\". " + std::generic_category().message(errno));
    }
  }
}

}  // namespace corvane
