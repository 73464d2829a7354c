/*
 * Turns stored names and comments into text and splits names into path steps. TagEntryText should
 * run before PathNameOf, which builds on the text the tags select. The split functions return
 * views into the name passed in, so that string must outlive them.
 */
#include "archive/format/EntryNames.hpp"

#include <algorithm>

#include "archive/format/ExtraFields.hpp"
#include "archive/format/ZipFormat.hpp"

namespace corvane {

uint16_t TextCodePage(uint16_t MadeByVersion, uint16_t Flag) {
  // The flag outranks the host.
  if ((Flag & FlagUTF8) != 0) return CP_UTF8;
  return HostOf(MadeByVersion) == HostUnix ? CP_UNIX_BYTES : CP_OEM437;
}

void TagEntryText(TZipHeader& Central) {
  const uint16_t CodePage = TextCodePage(Central.MadeByVersion, Central.Flag);
  Central.FileName.CodePage = CodePage;
  Central.FileComment.CodePage = CodePage;
  Central.FileName.Given = UnicodeFieldText(Central.ExtraField, ExtraUnicodePath, Central.FileName.Bytes);
  Central.FileComment.Given =
      UnicodeFieldText(Central.ExtraField, ExtraUnicodeComment, Central.FileComment.Bytes);
}

std::u16string PathNameOf(const TZipHeader& Central) {
  std::u16string Name = Central.FileName.Text();
  if (HostOf(Central.MadeByVersion) != HostMsDos) return Name;
  // "a\b\" becomes "a/b/". Once a "/" is present, inner backslashes stay and only a last one
  // changes: "a\b/c\" becomes "a\b/c/".
  if (Name.find(u'/') == std::u16string::npos) {
    std::replace(Name.begin(), Name.end(), u'\\', u'/');
  } else if (Name.ends_with(u'\\')) {
    Name.back() = u'/';
  }
  return Name;
}

// "a//b/" gives "a", "", "b" and "", and an empty name gives one empty step.
std::vector<std::u16string_view> SplitSteps(std::u16string_view Name) {
  std::vector<std::u16string_view> Steps;
  for (size_t Start = 0;;) {
    const size_t Slash = Name.find(u'/', Start);
    Steps.push_back(Name.substr(Start, Slash == std::u16string_view::npos ? Slash : Slash - Start));
    if (Slash == std::u16string_view::npos) return Steps;
    Start = Slash + 1;
  }
}

std::vector<std::u16string_view> NormalSteps(std::u16string_view Name) {
  std::vector<std::u16string_view> Steps;
  for (const std::u16string_view Step : SplitSteps(Name)) {
    if (Step == u"..") {
      // With nothing left to take back, ".." is dropped, so the steps cannot lead above their
      // start: "../a/./b/../c" gives "a" and "c".
      if (!Steps.empty()) Steps.pop_back();
    } else if (!Step.empty() && Step != u".") {
      Steps.push_back(Step);
    }
  }
  return Steps;
}

}  // namespace corvane
