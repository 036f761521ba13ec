// A function table that records every call the console makes and passes it on
// to the real library. A call reads like "VELA_MoveAbsolute(X, 10, 0, 0, 0)":
// an axis is shown by the name it was created with (or "null"), a text in
// quotes, an out-parameter as "&", a number as its shortest exact decimal.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pendra/axis_library.h"

namespace pendra::testing {

class LibrarySpy {
public:
    explicit LibrarySpy(const AxisLibrary& target);
    ~LibrarySpy();
    LibrarySpy(const LibrarySpy&) = delete;
    LibrarySpy& operator=(const LibrarySpy&) = delete;

    const AxisLibrary& table() const { return table_; }

    std::vector<std::string> calls() const;
    // Calls of one function, e.g. calls("VELA_StopMotion").
    std::vector<std::string> calls(std::string_view function) const;
    void clear();
    // Runs observer with each call's line before the call is passed on.
    void observe(std::function<void(const std::string& call)> observer);

private:
    AxisLibrary table_;
};

}  // namespace pendra::testing
