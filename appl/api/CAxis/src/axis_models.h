// The model classes. They differ only in how they report errors
// (error_data.cpp): the fault-table models walk the fault bits of their row,
// the alarm-table models their alarm table and alarm log, and a device without
// error reporting answers that it has none.
#pragma once

#include "axis_object.h"

namespace vela {

#define VELA_ERROR_OPERATIONS                                                 \
  int32_t GetErrorData(const SlaveLink& link, int32_t* bits) override;        \
  int32_t GetErrorDataArray(const SlaveLink& link, uint32_t* words) override; \
  int32_t GetErrorMessage(const SlaveLink& link, char* text) override;        \
  int32_t IsError(const SlaveLink& link, VelaFlag* error) override;

// K5, K6, K5R: one drive state per fault.
class CAxisFaultTable final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};
// M3: one drive state per alarm, and an alarm log.
class CAxisAlarmTable final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};
// RUNE: an I/O module reports no errors.
class CAxisNoErrorReporting final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};

#undef VELA_ERROR_OPERATIONS

}  // namespace vela
