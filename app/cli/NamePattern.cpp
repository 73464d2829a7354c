/*
 * Walks pattern and name from the front together, one name character a step, and leaves each star
 * to recursion, which tries the rest of the pattern at later places in the name.
 */
#include "app/cli/NamePattern.hpp"

namespace corvane {

namespace {

// Whether Char is of the set whose text follows "[" in Pattern, and where the set ends; false
// when no "]" closes it, and then the "[" is an ordinary character.
bool InSet(std::u16string_view Pattern, char16_t Char, bool& Matched, size_t& End) {
  size_t At = 0;
  const bool Negated = At < Pattern.size() && (Pattern[At] == u'!' || Pattern[At] == u'^');
  if (Negated) ++At;
  bool Found = false;
  // A "]" right after "[" or "[!" is a member, so "[]a]" takes "]" or "a".
  for (bool First = true; At < Pattern.size(); First = false) {
    if (Pattern[At] == u']' && !First) {
      Matched = Found != Negated && Char != u'/';
      End = At + 1;
      return true;
    }
    const char16_t Low = Pattern[At];
    // A "-" just before the closing "]" makes no range: "[a-]" takes "a" or "-".
    if (At + 2 < Pattern.size() && Pattern[At + 1] == u'-' && Pattern[At + 2] != u']') {
      Found = Found || (Low <= Char && Char <= Pattern[At + 2]);
      At += 3;
    } else {
      Found = Found || Low == Char;
      ++At;
    }
  }
  return false;
}

}  // namespace

bool MatchesPattern(std::u16string_view Pattern, std::u16string_view Name) {
  while (!Pattern.empty()) {
    const char16_t Head = Pattern.front();
    if (Head == u'*') {
      const bool Across = Pattern.size() > 1 && Pattern[1] == u'*';
      Pattern.remove_prefix(Across ? 2 : 1);
      if (Across && Pattern.starts_with(u'/') && MatchesPattern(Pattern.substr(1), Name)) return true;
      for (size_t Skip = 0; Skip <= Name.size(); ++Skip) {
        if (MatchesPattern(Pattern, Name.substr(Skip))) return true;
        if (Skip < Name.size() && Name[Skip] == u'/' && !Across) return false;
      }
      return false;
    }
    if (Name.empty()) return false;
    size_t Used = 1;
    bool Matched = false;
    if (Head == u'?') {
      Matched = Name.front() != u'/';
    } else if (Head == u'[' && InSet(Pattern.substr(1), Name.front(), Matched, Used)) {
      // InSet counts from after the "[", which is added here.
      ++Used;
    } else if (Head == u'\\' && Pattern.size() > 1) {
      Matched = Pattern[1] == Name.front();
      Used = 2;
    } else {
      Matched = Head == Name.front();
    }
    if (!Matched) return false;
    Pattern.remove_prefix(Used);
    Name.remove_prefix(1);
  }
  return Name.empty();
}

}  // namespace corvane
