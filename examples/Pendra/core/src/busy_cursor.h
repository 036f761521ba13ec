// The busy cursor for as long as a handler blocks the user-interface thread.
#pragma once

#include "pendra/host.h"

namespace pendra {

class BusyCursor {
public:
    explicit BusyCursor(DialogHost& host) : host_(host) { host_.setBusyCursor(true); }
    ~BusyCursor() { host_.setBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    DialogHost& host_;
};

}  // namespace pendra
