// The password an archive object tries for its encrypted entries, shared with the objects opened
// beside it. Internal to the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "archive/Passwords.hpp"

namespace corvane {

enum TPasswordOutcome { poFound, poRequired, poWrong };

class TPasswordKeeper {
public:
  // Whether a password opens the entry at hand; it keeps what it derived from the one that does.
  using TFits = std::function<bool(const TPassword& Password)>;

  explicit TPasswordKeeper(TPasswordEvent Asker = {}) : FAsker(std::move(Asker)) {}

  const TPasswordEvent& Asker() const { return FAsker; }
  void SetAsker(TPasswordEvent Asker) { FAsker = std::move(Asker); }
  // Remembered as though the user had given it; the user may be asked again.
  void SetPassword(TPassword Password);
  std::optional<TPassword> Password() const;

  // The remembered password, if it fits; otherwise the asker's answers, a few at most, the first
  // that fits remembered. Threads ask one at a time, and each tries what the one before it was
  // given before asking again.
  TPasswordOutcome Find(std::u16string_view FileName, const TFits& Fits);

private:
  std::optional<TPassword> Snapshot(uint64_t& Generation) const;
  void Remember(const TPassword& Password);

  TPasswordEvent FAsker;
  mutable std::mutex FLock;  // guards the two below
  std::optional<TPassword> FKnown;
  uint64_t FGeneration = 0;
  std::mutex FAsking;      // one question at a time; guards the one below
  bool FDeclined = false;  // the user gave none: not asked again
};

}  // namespace corvane
