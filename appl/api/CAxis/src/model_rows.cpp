// The model table.
#include "model_rows.h"

#include <initializer_list>
#include <new>

#include "axis_models.h"
#include "motion_names.h"
#include "vela/axis.h"

namespace vela {
namespace {

// Gives every row the same factory signature whatever class it builds. The allocation does not
// throw: when memory runs out the result is null, so a caller has to check it.
template <typename Class>
CAxis* make() {
    return new (std::nothrow) Class;
}

// Ors one bit per listed position, so duplicates do no harm: {0, 1, 3} gives 1 + 2 + 8 = 11.
// Positions must stay within 0 to 31, the width of the mask.
constexpr uint32_t bits(std::initializer_list<int> positions) {
    uint32_t mask = 0;
    for (const int position : positions)
        mask |= uint32_t{1} << position;
    return mask;
}

// The lookup result is dereferenced unchecked, so a model needs its identity entry before it gets
// a row.
const identity::ModelIdentity& identityOf(int32_t model) { return *identity::identityOf(model); }

constexpr TriggerVariables kK5RTrigger{"PT.StartPosition", "PT.EndPosition", "PT.Interval",
                                       "PT.Status",        "PT.Polarity",    "PT.PulseWidth"};
// The order follows the struct, not the parameter numbers: Pt232 is the end and Pt231 the
// interval. With a null polarity, EnableTrigger writes just the enable variable.
constexpr TriggerVariables kM3Trigger{"Pt230", "Pt232", "Pt231", "X_PT_Enable", nullptr, nullptr};

constexpr IoPoints kDrivePoints{"I", "O", nullptr, 0};
// The RUNE output word "lumaBus_DO": output n is bit n - 1.
constexpr IoPoints kModulePoints{"EI", "EO", "lumaBus_DO", 32};

const ModelRow kRows[] = {
    {VELA_MODEL_K5, identityOf(VELA_MODEL_K5), k5FamilyCommands(), kStandardNames, kDrivePoints, nullptr, false,
     bits({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 21, 22, 23}), make<CAxisFaultTable>},
    {VELA_MODEL_K6, identityOf(VELA_MODEL_K6), k5FamilyCommands(), kStandardNames, kDrivePoints, nullptr, false,
     bits({0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 14, 16, 17, 18, 19, 21, 24, 25}), make<CAxisFaultTable>},
    {VELA_MODEL_K5R, identityOf(VELA_MODEL_K5R), k5FamilyCommands(), kStandardNames, kDrivePoints, &kK5RTrigger, false,
     bits({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 21, 22, 23}), make<CAxisFaultTable>},
    {VELA_MODEL_RUNE, identityOf(VELA_MODEL_RUNE), k5FamilyCommands(), kStandardNames, kModulePoints, nullptr, false, 0,
     make<CAxisNoErrorReporting>},
    {VELA_MODEL_M3, identityOf(VELA_MODEL_M3), m3Commands(), kM3Names, kDrivePoints, &kM3Trigger, true, 0,
     make<CAxisAlarmTable>},
};

}  // namespace

// The pointer refers into the static table and stays valid, so an axis can keep it.
const ModelRow* modelRow(int32_t model) {
    for (const ModelRow& row : kRows)
        if (row.model == model)
            return &row;
    return nullptr;
}

}  // namespace vela
