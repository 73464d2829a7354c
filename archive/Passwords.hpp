// Passwords as the archive object takes them: held no longer than needed, and asked for when an
// entry needs one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// A password's bytes (UTF-8, as the archive uses them), cleared from memory when the object is
// destroyed or moved from, so that no copy outlives its use.
class TPassword {
public:
  TPassword() = default;
  explicit TPassword(std::string_view Text) : FText(Text) {}
  // Text's bytes, Text cleared and emptied.
  static TPassword Taking(std::string& Text);
  TPassword(const TPassword& Other) : FText(Other.FText) {}
  TPassword(TPassword&& Other);
  TPassword& operator=(const TPassword& Other);
  TPassword& operator=(TPassword&& Other);
  ~TPassword();

  const std::string& Text() const { return FText; }
  bool Empty() const { return FText.empty(); }
  // Clears the bytes and empties the password.
  void Clear() noexcept;

private:
  std::string FText;
};

// An entry needs a password: its name, and whether the last one tried for it was wrong.
struct TPasswordRequest {
  std::u16string_view FileName;  // valid while the request is handled
  bool WrongBefore = false;
};
// The password to try; nothing when the user gives none, which is then not asked for again while
// the archive is open.
using TPasswordEvent = std::function<std::optional<TPassword>(const TPasswordRequest& Request)>;

}  // namespace corvane
