/*
 * Computes a centred position in screen coordinates, then limits it to the work area of the
 * monitor that holds the owner, or the window itself when there is no owner.
 */
#include "placement.h"

#include <algorithm>

namespace pendra::win32 {

void centerWindow(HWND window, HWND over) {
    RECT own{};
    GetWindowRect(window, &own);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(over != nullptr ? over : window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    RECT target = area;
    if (over != nullptr)
        GetWindowRect(over, &target);

    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    LONG x = target.left + (target.right - target.left - width) / 2;
    LONG y = target.top + (target.bottom - target.top - height) / 2;
    // The left edge is applied last, so a window wider than the area starts at its left. In an
    // area from 0 to 1000, a width of 300 turns x = 800 into 700.
    x = std::max(area.left, std::min(x, area.right - width));
    y = std::max(area.top, std::min(y, area.bottom - height));
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace pendra::win32
