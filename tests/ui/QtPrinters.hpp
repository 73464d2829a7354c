// Qt texts in readable form in GoogleTest's failure messages.
#pragma once

#include <ostream>

#include <QString>

inline void PrintTo(const QString& Text, std::ostream* Out) { *Out << '"' << Text.toStdString() << '"'; }
