// Texts between the console's logic (UTF-8) and the window system (UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace pendra::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

}  // namespace pendra::win32
