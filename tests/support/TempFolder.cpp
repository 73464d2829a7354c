/*
 * Makes a uniquely named folder on construction and deletes its tree on destruction.
 */
#include "tests/support/TempFolder.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "platform/Paths.hpp"

namespace corvane::test {

TTempFolder::TTempFolder() {
  std::string Template = (std::filesystem::temp_directory_path() / "corvane-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in Template itself, so FRoot is set only
  // afterwards.
  if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FRoot = Template;
}

TTempFolder::~TTempFolder() {
  // With an error_code, remove_all reports a failure there rather than throwing from the
  // destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(FRoot, Ignored);
}

std::filesystem::path TTempFolder::Path(const std::string& Relative) const {
  return Relative.empty() ? FRoot : FRoot / Relative;
}

std::u16string TTempFolder::operator()(const std::string& Relative) const {
  return FromNativePath(Path(Relative).string());
}

}  // namespace corvane::test
