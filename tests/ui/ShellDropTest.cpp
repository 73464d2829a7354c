/*
 * Tests file drops and window procedures on a plain QLabel. Drag events are sent to the control by
 * hand; an accepted drop comes back later as a posted WM_DROPFILES message, whose handle the
 * installed handler reads with DragQueryFileW. The fixture collects one list of paths for each
 * such message, and the parameterised suite swaps in a handler that makes a single query. The last
 * tests cover the handler chain itself: Qt events arrive wrapped as WM_QTEVENT, and the control
 * sees them only if the handler passes them on.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/ShellDrop.hpp"
#include "ui/WindowProc.hpp"

namespace corvane {
namespace {

// Given as the file index, makes DragQueryFileW return the number of files instead of a path.
constexpr uint32_t FileCount = 0xFFFFFFFF;

// A control whose handler records every dropped file's path, asked for the way a drop handler
// asks, and hands everything else on to the control's own handler.
class ShellDrop : public ::testing::Test {
protected:
  ShellDrop() {
    Control.resize(100, 40);
    // Fetched before SetWindowProc replaces it, and captured by value because this local ends with
    // the constructor.
    const TWndMethod Own = WindowProc(Control);
    SetWindowProc(Control, [this, Own](TMessage& Message) {
      if (Message.Msg != WM_DROPFILES) {
        Own(Message);
        return;
      }
      const auto Drop = static_cast<HDROP>(Message.WParam);
      std::vector<std::u16string> Paths;
      for (uint32_t Index = 0; Index < DragQueryFileW(Drop, FileCount, nullptr, 0); ++Index) {
        // The call without a buffer returns the length without the terminator. The second call is
        // told one unit more, so that the last character is not cut off: "/tmp/ab" gives 7, and 8
        // is passed. The terminator then lands on the one the string already keeps behind its
        // data.
        std::u16string Path(DragQueryFileW(Drop, Index, nullptr, 0), u'\0');
        DragQueryFileW(Drop, Index, Path.data(), static_cast<uint32_t>(Path.size() + 1));
        Paths.push_back(Path);
      }
      Drops.push_back(Paths);
    });
    DragAcceptFiles(Control, true);
  }

  QLabel Control{QStringLiteral("drop here")};
  std::vector<std::vector<std::u16string>> Drops;
};

std::u16string Native(const QString& Path) { return QDir::toNativeSeparators(Path).toStdU16String(); }

TEST_F(ShellDrop, DeliversTheDroppedFilesAfterTheDragHasEnded) {
  QMimeData Data;
  Data.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b c.txt")});
  QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Control, &Enter);
  EXPECT_TRUE(Enter.isAccepted());
  QDropEvent Drop(QPointF(5, 5), Qt::CopyAction, &Data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Control, &Drop);
  EXPECT_TRUE(Drop.isAccepted());
  // Accepting the drop only posts the message, so the handler has not run when sendEvent returns.
  // Sending the posted events delivers it, with both paths in one message.
  EXPECT_TRUE(Drops.empty());
  QCoreApplication::sendPostedEvents(&Control);
  ASSERT_EQ(Drops.size(), 1u);
  EXPECT_EQ(Drops[0], (std::vector{Native("/tmp/a.txt"), Native("/tmp/b c.txt")}));
}

// A web address among the files is left out without spoiling the drop. The source offers moving as
// well, and the answer must still be a copy: a source told that its files were moved may delete
// them.
TEST_F(ShellDrop, TakesOnlyTheLocalFilesOfADrop) {
  QMimeData Data;
  Data.setUrls({QUrl("https://example.org/page.html"), QUrl::fromLocalFile("/tmp/a.txt")});
  QDragEnterEvent Enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Control, &Enter);
  EXPECT_EQ(Enter.dropAction(), Qt::CopyAction);
  QDropEvent Drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &Data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Control, &Drop);
  QCoreApplication::sendPostedEvents(&Control);
  EXPECT_EQ(Drop.dropAction(), Qt::CopyAction);
  ASSERT_EQ(Drops.size(), 1u);
  EXPECT_EQ(Drops[0], std::vector{Native("/tmp/a.txt")});
}

// Three reasons to refuse: an address that is not local, a path given as mere text, and a local
// file offered for moving only.
TEST_F(ShellDrop, RefusesWhatIsNoLocalFileToCopy) {
  QMimeData Remote;
  Remote.setUrls({QUrl("https://example.org/page.html")});
  QMimeData Text;
  Text.setText("/tmp/a.txt");
  QMimeData Local;
  Local.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
  const std::pair<const QMimeData*, Qt::DropActions> Refused[] = {
      {&Remote, Qt::CopyAction}, {&Text, Qt::CopyAction}, {&Local, Qt::MoveAction}};
  for (const auto& [Data, Actions] : Refused) {
    QDragEnterEvent Enter(QPoint(5, 5), Actions, Data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Control, &Enter);
    EXPECT_FALSE(Enter.isAccepted());
  }
}

TEST_F(ShellDrop, AcceptsNoMoreOnceTold) {
  EXPECT_TRUE(Control.acceptDrops());
  DragAcceptFiles(Control, false);
  EXPECT_FALSE(Control.acceptDrops());
  EXPECT_FALSE(DropOn(Control, {"/tmp/a.txt"}));
  EXPECT_TRUE(Drops.empty());
  DragAcceptFiles(Control, true);
  // Drops is counted right after this call, so DropOn has to deliver the posted message before it
  // returns.
  EXPECT_TRUE(DropOn(Control, {"/tmp/a.txt"}));
  EXPECT_EQ(Drops.size(), 1u);
}

struct TQueryCase {
  uint32_t File;
  uint32_t Size;  // of the buffer; 0xFFFF: no buffer
  uint32_t Result;
  std::u16string Copied;
};

class DragQueryFile : public ShellDrop, public ::testing::WithParamInterface<TQueryCase> {};

TEST_P(DragQueryFile, AnswersLikeTheShell) {
  const TQueryCase& Case = GetParam();
  uint32_t Result = 0;
  std::u16string Copied;
  // Takes the place of the fixture's handler, so Drops stays empty here. The results go into
  // locals and are checked after the drop, once the handler is known to have run.
  SetWindowProc(Control, [&](TMessage& Message) {
    if (Message.Msg != WM_DROPFILES) {
      return;
    }
    // The filler shows which units the query wrote and which it left alone.
    std::u16string Buffer(8, u'#');
    const bool NoBuffer = Case.Size == 0xFFFF;
    Result = DragQueryFileW(static_cast<HDROP>(Message.WParam), Case.File, NoBuffer ? nullptr : Buffer.data(),
                            NoBuffer ? 0 : Case.Size);
    Copied = Buffer;
  });
  ASSERT_TRUE(DropOn(Control, {"/tmp/ab", "/tmp/abcdefgh"}));
  EXPECT_EQ(Result, Case.Result);
  EXPECT_EQ(Copied, Case.Copied);
}

// The dropped paths have 7 and 13 units. A buffer of 3 takes "/t" and a terminator, returns 2 and
// leaves five fillers; a buffer of 8 cuts the longer path to 7. Size 0 with a buffer, and index 2
// of two files, return 0 and write nothing. The explicit length 8 keeps the characters after the
// embedded zero, where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(
    Cases, DragQueryFile,
    ::testing::Values(TQueryCase{FileCount, 0xFFFF, 2, u"########"}, TQueryCase{0, 0xFFFF, 7, u"########"},
                      TQueryCase{1, 0xFFFF, 13, u"########"},
                      TQueryCase{0, 8, 7, std::u16string(u"/tmp/ab\0", 8)},
                      TQueryCase{1, 8, 7, std::u16string(u"/tmp/ab\0", 8)},
                      TQueryCase{1, 3, 2, std::u16string(u"/t\0#####", 8)}, TQueryCase{1, 0, 0, u"########"},
                      TQueryCase{2, 8, 0, u"########"}));

TEST(WindowProc, EveryEventReachesTheHandlerAsAMessageForTheControlsOwnHandler) {
  QLabel Control(QStringLiteral("text"));
  const TWndMethod Own = WindowProc(Control);
  std::vector<QEvent::Type> Seen;
  SetWindowProc(Control, [&](TMessage& Message) {
    EXPECT_EQ(Message.Msg, WM_QTEVENT);
    Seen.push_back(QtEventOf(Message).type());
    Own(Message);
  });
  // Grabbing paints the label at once, so dark pixels prove that the paint event went through Own.
  EXPECT_TRUE(HasDarkPixels(Control.grab().toImage()));
  EXPECT_NE(std::find(Seen.begin(), Seen.end(), QEvent::Paint), Seen.end());

  // The own handler answers whether the control took the event.
  QEvent Polish(QEvent::Polish);
  QEvent Unknown(QEvent::None);
  // The event travels as a pointer in the message, so it has to live until Perform returns.
  TMessage Taken{WM_QTEVENT, 0, reinterpret_cast<intptr_t>(&Polish), 0};
  TMessage Left{WM_QTEVENT, 0, reinterpret_cast<intptr_t>(&Unknown), 0};
  Perform(Control, Taken);
  Perform(Control, Left);
  EXPECT_EQ(Taken.Result, 1);
  EXPECT_EQ(Left.Result, 0);
}

// The paint event stops at the empty handler, so the label never draws its text.
TEST(WindowProc, AHandlerThatDoesNotPassOnKeepsTheEventsFromTheControl) {
  QLabel Control(QStringLiteral("text"));
  SetWindowProc(Control, [](TMessage&) {});
  EXPECT_FALSE(HasDarkPixels(Control.grab().toImage()));
}

}  // namespace
}  // namespace corvane
