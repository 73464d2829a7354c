// The methods an add can compress with, as the engine's method table gives them to a front end:
// the name a user gives, the number, and the levels, so that a tool offers them and checks a
// level before anything is written.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "archive/ZipFile.hpp"

namespace corvane {

struct TMethodLevels {
  int Min;
  int Max;
  int Default;
};

struct TNamedMethod {
  std::string_view Name;  // as a user names it: "store", "deflate", ...
  TZipCompression Number;
  std::optional<TMethodLevels> Levels;  // none: it takes no level
  std::string_view LevelNote;           // what its levels mean beyond their range; may be empty
};

// In the order a tool lists them.
std::span<const TNamedMethod> NamedMethods();

}  // namespace corvane
