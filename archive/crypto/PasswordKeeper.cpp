#include "archive/crypto/PasswordKeeper.hpp"

namespace corvane {

namespace {

// A wrong answer is asked for again, up to this many times in all for one entry.
constexpr int MaxQuestions = 3;

}  // namespace

void TPasswordKeeper::SetPassword(TPassword Password) {
  Remember(Password);
  const std::lock_guard Asking(FAsking);
  FDeclined = false;
}

std::optional<TPassword> TPasswordKeeper::Password() const {
  uint64_t Generation = 0;
  return Snapshot(Generation);
}

std::optional<TPassword> TPasswordKeeper::Snapshot(uint64_t& Generation) const {
  const std::lock_guard Guard(FLock);
  Generation = FGeneration;
  return FKnown;
}

void TPasswordKeeper::Remember(const TPassword& Password) {
  const std::lock_guard Guard(FLock);
  FKnown = Password;
  ++FGeneration;
}

// The remembered password is tried outside the locks, so that entries deriving keys from it go
// on at once.
TPasswordOutcome TPasswordKeeper::Find(std::u16string_view FileName, const TFits& Fits) {
  uint64_t Seen = 0;
  std::optional<TPassword> Known = Snapshot(Seen);
  if (Known && Fits(*Known)) return poFound;
  const std::lock_guard Asking(FAsking);
  uint64_t Now = 0;
  std::optional<TPassword> Latest = Snapshot(Now);
  if (Now != Seen) {
    if (Latest && Fits(*Latest)) return poFound;
    Known = std::move(Latest);
  }
  bool Wrong = Known.has_value();
  for (int Question = 0; Question < MaxQuestions && FAsker && !FDeclined; ++Question) {
    std::optional<TPassword> Answer = FAsker(TPasswordRequest{FileName, Wrong});
    if (!Answer) {
      FDeclined = true;
      break;
    }
    Remember(*Answer);
    if (Fits(*Answer)) return poFound;
    Wrong = true;
  }
  return Wrong ? poWrong : poRequired;
}

}  // namespace corvane
