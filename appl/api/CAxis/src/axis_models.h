// The five model classes. They differ only in how they report errors
// (error_data.cpp): K5, K6 and K5R walk their fault tables, M3 its alarm
// table, and the RUNE I/O module has no error reporting.
#pragma once

#include "axis_object.h"

namespace vela {

#define VELA_ERROR_OPERATIONS                          \
  int32_t GetErrorData(int32_t* bits) override;        \
  int32_t GetErrorDataArray(uint32_t* words) override; \
  int32_t GetErrorMessage(char* text) override;        \
  int32_t IsError(VelaFlag* error) override;

class CAxisK5 final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};
class CAxisK6 final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};
class CAxisK5R final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};
class CAxisRUNE final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};
class CAxisM3 final : public CAxis {
public:
    VELA_ERROR_OPERATIONS
};

#undef VELA_ERROR_OPERATIONS

}  // namespace vela
