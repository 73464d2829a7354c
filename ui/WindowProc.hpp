// A control's messages through one handler that can be read and replaced, as the drop panel
// needs. Qt's events reach the handler as WM_QTEVENT; the control's own handler gives them to
// the control as Qt would have.
#pragma once

#include <cstdint>

#include <QEvent>
#include <QWidget>

#include "ui/WindowMessage.hpp"

namespace corvane {

// LParam points to the QEvent; the control's own handler sets Result to whether it took it.
constexpr uint32_t WM_QTEVENT = 0x8000;

// Routes Control's events through its handler from now on; the first call per control does it.
void HookWindowProc(QWidget& Control);

TWndMethod WindowProc(QWidget& Control);
void SetWindowProc(QWidget& Control, TWndMethod Handler);

// Hands Message to Control's current handler.
void Perform(QWidget& Control, TMessage& Message);

inline QEvent& QtEventOf(const TMessage& Message) { return *reinterpret_cast<QEvent*>(Message.LParam); }

}  // namespace corvane
