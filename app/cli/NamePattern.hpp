// Shell patterns matched against a whole stored entry name: "*" any run of characters and "?"
// one character, neither crossing a "/"; "**" any run, across folders ("a/**/b" takes "a/b"
// too); "[...]" one character of a set, ranges like "a-z" allowed, "[!...]" or "[^...]" one not
// in it; "\" takes the character after it as it is.
#pragma once

#include <string_view>

namespace corvane {

bool MatchesPattern(std::u16string_view Pattern, std::u16string_view Name);

}  // namespace corvane
