#pragma once

#include <QString>
#include <string>

namespace toolkit::qt {

// The core's UTF-8 text as Qt's.
inline QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

} // namespace toolkit::qt
