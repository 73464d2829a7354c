/*
 * Tests a one-line terminal progress display by feeding it reports, a hand-set clock and a sink
 * that collects the written strings. MakeLine wires both callbacks to the fixture, At moves the
 * clock, and the expectations compare what was collected down to carriage returns and padding.
 * Destroying a drawn line writes the final clearing, so tests of the ending reset it before
 * looking at Written.
 */
#include "app/cli/ProgressLine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using TTime = std::chrono::steady_clock::time_point;

class ProgressLine : public ::testing::Test {
protected:
  std::unique_ptr<TProgressLine> MakeLine(bool Shown) {
    // Both callbacks capture the fixture, so a line must not outlive it. Now is read when the
    // clock is asked, which lets At affect a line already made.
    return std::make_unique<TProgressLine>(
        Shown, [this](std::string_view Text) { Written.emplace_back(Text); }, [this] { return Now; });
  }

  void At(std::chrono::milliseconds Elapsed) { Now = TTime() + Elapsed; }

  TTime Now{};
  std::vector<std::string> Written;
};

TEST_F(ProgressLine, NothingWhenNotATerminal) {
  auto Line = MakeLine(false);
  At(5s);
  Line->Update({u"a.txt", 42, 100});
  Line.reset();
  EXPECT_TRUE(Written.empty());
  EXPECT_FALSE(MakeLine(false)->Handler());
}

TEST_F(ProgressLine, NothingInTheFirstSecond) {
  auto Line = MakeLine(true);
  At(999ms);
  Line->Update({u"a.txt", 42, 100});
  Line.reset();
  EXPECT_TRUE(Written.empty());
}

TEST_F(ProgressLine, DrawnOverItselfAndClearedAtTheEnd) {
  auto Line = MakeLine(true);
  At(1000ms);
  Line->Update({u"long-name.bin", 42, 100});
  At(1050ms);
  Line->Update({u"long-name.bin", 45, 100});  // too soon
  At(1100ms);
  Line->Update({u"b", 50, 100});
  At(1300ms);
  Line->Update({u"b", 50, 100});  // unchanged
  Line.reset();
  // The first text takes 31 columns and the second 19, so 12 spaces wipe the old tail. The
  // clearing covers 19, the last text without its padding.
  EXPECT_EQ(Written, (std::vector<std::string>{
                         "\rcorvane-zip:  42% long-name.bin",
                         "\rcorvane-zip:  50% b" + std::string(12, ' '),
                         "\r" + std::string(19, ' ') + "\r",
                     }));
}

TEST_F(ProgressLine, ClearedBeforeOtherOutputAndDrawnAgainAfter) {
  auto Line = MakeLine(true);
  At(2s);
  Line->Update({u"a.txt", 1, 2});
  Line->Clear();
  // Same moment and same text: without the Clear before it, both the minimum interval and the
  // unchanged check would hold this draw back.
  Line->Update({u"a.txt", 1, 2});
  EXPECT_EQ(Written, (std::vector<std::string>{"\rcorvane-zip:  50% a.txt", "\r" + std::string(23, ' ') + "\r",
                                               "\rcorvane-zip:  50% a.txt"}));
}

TEST_F(ProgressLine, ALongNameKeepsItsEndWithinTheWidth) {
  auto Line = MakeLine(true);
  At(2s);
  std::u16string Name = u"carpeta/";
  for (int I = 0; I < 20; ++I) Name += u"añadido/";
  Name += u"último.txt";
  Line->Update({Name, 100, 100});
  ASSERT_EQ(Written.size(), 1u);
  const std::string Expected = "\rcorvane-zip: 100% ...";
  EXPECT_EQ(Written[0].substr(0, Expected.size()), Expected);
  EXPECT_TRUE(Written[0].ends_with("añadido/último.txt")) << Written[0];
  size_t Columns = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so ñ is one column;
  // substr(1) drops the carriage return.
  for (const char Byte : Written[0].substr(1)) Columns += (static_cast<unsigned char>(Byte) & 0xC0) != 0x80;
  EXPECT_EQ(Columns, TProgressLine::Width);
}

TEST_F(ProgressLine, ANameCannotSteerTheTerminal) {
  auto Line = MakeLine(true);
  At(2s);
  // A total of zero must give 0% and not a division by zero.
  Line->Update({u"a\rb\x1b[2J", 0, 0});
  ASSERT_EQ(Written.size(), 1u);
  EXPECT_EQ(Written[0], "\rcorvane-zip:   0% a\\rb\\x1b[2J");
}

TEST_F(ProgressLine, HandlerDrawsTheArchiveObjectsReports) {
  auto Line = MakeLine(true);
  const TZipProgressEvent Handler = Line->Handler();
  ASSERT_TRUE(Handler);
  At(2s);
  EXPECT_EQ(Handler({u"a.txt", 3, 4}), paContinue);
  EXPECT_EQ(Written, std::vector<std::string>{"\rcorvane-zip:  75% a.txt"});
}

}  // namespace
}  // namespace corvane
