// The program's icon (resource 128 of the layout table), drawn at each size.
#pragma once

#include <QIcon>

namespace pendra::qt {

QIcon programIcon();

}  // namespace pendra::qt
