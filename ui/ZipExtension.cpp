/*
 * Derives an archive name by looking at the last delimiter in the path.
 */
#include "ui/ZipExtension.hpp"

#include "platform/Paths.hpp"

namespace corvane {

std::u16string WithZipExtension(const std::u16string& Path) {
#ifdef _WIN32
  constexpr char16_t Delimiters[] = {u'.', PathDelim, u':', 0};
#else
  constexpr char16_t Delimiters[] = {u'.', PathDelim, 0};
#endif
  // A dot counts only after the last separator: "a.tar.gz" becomes "a.tar.zip".
  const auto Last = Path.find_last_of(Delimiters);
  if (Last != std::u16string::npos && Path[Last] == u'.') {
    return Path.substr(0, Last) + u".zip";
  }
  return Path + u".zip";
}

}  // namespace corvane
