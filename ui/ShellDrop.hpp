// Files dropped from the desktop shell: the drop target that DragAcceptFiles makes of a control,
// and DragQueryFileW, which tells the drop handler what was dropped.
#pragma once

#include <cstdint>
#include <functional>

#include <QWidget>

namespace corvane {

// WParam: the drop handle.
constexpr uint32_t WM_DROPFILES = 563;

// The dropped files; valid while the WM_DROPFILES message that carries it is handled.
using HDROP = uintptr_t;

// While files that Control would take are dragged over it: true, then false once they leave or
// are dropped.
using TDragHover = std::function<void(bool Over)>;

// With Accept, local files dropped on Control from another program reach its message handler as
// WM_DROPFILES, after the drag has ended, and OnHover hears of them while they are dragged over
// it; other drops are refused. Without, every drop is refused again.
void DragAcceptFiles(QWidget& Control, bool Accept, TDragHover OnHover = {});

// File 0xFFFFFFFF: the number of files. Otherwise file File's full path: without Buffer, its
// length in characters; with one, as much of it as fits in Size - 1 characters and a
// terminating zero, returning the characters copied. 0 for a file that was not dropped.
uint32_t DragQueryFileW(HDROP Drop, uint32_t File, char16_t* Buffer, uint32_t Size);

}  // namespace corvane
