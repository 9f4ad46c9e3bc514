// Our UTF-16 text as Qt's string (inside the window layer only).
#pragma once

#include <QString>

#include <string>

inline QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
