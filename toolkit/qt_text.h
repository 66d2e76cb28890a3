// Between the programs' UTF-8 strings and Qt's. Private to toolkit/.
#pragma once

#include <QString>

#include <string>

namespace tk {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

}  // namespace tk
