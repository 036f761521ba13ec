// The documented result codes of each export, looked up by the export's name
// (export_result_list.h), for the tests and the fuzz harness.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "vela/axis.h"

namespace vela::exports {

namespace rows {
#define VELA_EXPORT_RESULTS(name, ...) inline constexpr int32_t name[] = {__VA_ARGS__};
#include "export_result_list.h"
#undef VELA_EXPORT_RESULTS
}  // namespace rows

struct ExportResults {
    std::string_view name;
    std::span<const int32_t> codes;
};

inline constexpr ExportResults kExportResults[] = {
#define VELA_EXPORT_RESULTS(name, ...) {#name, rows::name},
#include "export_result_list.h"
#undef VELA_EXPORT_RESULTS
};

// The codes `exportName` (such as "VELA_MoveAbsolute") documents; empty for an
// export that answers no result code.
inline std::span<const int32_t> documentedResults(std::string_view exportName) {
    for (const ExportResults& row : kExportResults)
        if (row.name == exportName)
            return row.codes;
    return {};
}

}  // namespace vela::exports
