// The model profiles as data: the type tags and every default variable and
// state of each model. Drive units throughout: positions in counts, K5-family
// velocities in counts per second, M3 speeds in rpm and ramps in milliseconds.
// To give a behaviour a default it needs, add a row here.
#include "drive/model_profiles.h"

#include <array>

#include "drive/drive_faults.h"
#include "drive/drive_io.h"
#include "drive/drive_trigger.h"
#include "drive/slave.h"

namespace vela::sim {
namespace {

using namespace model;

constexpr std::array<ModelInfo, 5> kModels{{
    {"K5", K5, "page6[16262]", "selva", DriveFamily::K5, true, false, ErrorTable::Faults, TriggerKind::None, false,
     kDriveIoPoints},
    {"K6", K6, "page6[16262]", "k6", DriveFamily::K5, true, false, ErrorTable::Faults, TriggerKind::None, false,
     kDriveIoPoints},
    {"K5R", K5R, "page6[16262]", "K5R", DriveFamily::K5, true, true, ErrorTable::Faults, TriggerKind::Grid, false,
     kDriveIoPoints},
    {"RUNE", RUNE, "page6[16262]", "RUNE", DriveFamily::K5, false, false, ErrorTable::None, TriggerKind::None, true,
     kModuleIoPoints},
    {"M3", M3, "page7[8]", "V8QXT", DriveFamily::M3, true, false, ErrorTable::Alarms, TriggerKind::GridAndTables, false,
     kDriveIoPoints},
}};

// The defaults of the fault, I/O and trigger behaviours come after the rows of the tables.
template <typename Row>
std::vector<Row> withBehaviourRows(std::vector<Row> rows, std::initializer_list<std::vector<Row>> more) {
    for (const std::vector<Row>& extra : more)
        rows.insert(rows.end(), extra.begin(), extra.end());
    return rows;
}

}  // namespace

std::span<const ModelInfo> models() { return kModels; }

const ModelInfo* findModel(std::string_view name) {
    for (const ModelInfo& info : kModels)
        if (info.name == name)
            return &info;
    return nullptr;
}

const ModelInfo* modelOf(const Slave& slave) { return findModel(slave.model); }

DriveFamily familyOf(const Slave& slave) {
    const ModelInfo* info = modelOf(slave);
    return info == nullptr ? DriveFamily::K5 : info->family;
}

std::string modelNames() {
    std::string names;
    for (size_t i = 0; i < kModels.size(); ++i) {
        if (i > 0)
            names += i + 1 == kModels.size() ? " or " : ", ";
        names += kModels[i].name;
    }
    return names;
}

const std::vector<DefaultVariable>& defaultVariables() {
    static const std::vector<DefaultVariable> table = withBehaviourRows<DefaultVariable>(
        {
            // Identity and firmware.
            {All, "ver_mdp", {102600}},
            {M3, "ver_mdp_new", {1, 2, 600}},  // firmware 102600: newer than 102512
            // Motor and units: rotary, 10000 counts per revolution (K5 family).
            {All, "X_rotaryType", {1}},
            {K5Family, "X_cntperunit", {10000}},
            {K5Family, "X_pitchScrew", {10}},
            {K5Family, "X_gearRatyio", {1}},
            {M3, "X_display_perrev", {131072}},
            {M3, "X_display_permm", {13107.2}},
            {M3, "X_umperrev_act", {10000}},
            {M3, "X_dualloop.all", {0}},
            // Motion parameters the connect reads back (K5 family, counts).
            {K5Family, "X_vel_max", {100000}},
            {K5Family, "X_acc", {1000000}},
            {K5Family, "X_dcc", {1000000}},
            {K5Family, "X_dcc_kill", {10000000}},
            {K5Family, "X_new_sm_fac", {10}},
            {K5Family, "X_tr", {10}},
            {K5Family, "X_sw2_pos", {10000000}},
            {K5Family, "X_sw1_pos", {-10000000}},
            {K5Family, "X_sw_pos_prot_en", {0}},
            // Motion parameters of M3: speeds in rpm, ramps in ms, smoothing in quarter ms.
            {M3, "Pt585", {3000}},
            {M3, "Pt533", {3000}},
            {M3, "Pt534", {100}},
            {M3, "Pt537", {100}},
            {M3, "Pt538", {50}},
            {M3, "Pt217", {4}},
            {M3, "X_tr_coin", {100}},
            // Commands the library writes; a drive has them from the start.
            {All, "X_trg", {0}},
            {All, "X_jvl", {0}},
            {All, "X_stop_m", {0}},
            {All, "X_locate_pos", {0}},
            {K5Family, "X_I_flag", {0}},
            {M3, "app.I_flag", {0}},
            {M3, "app.home_cmd", {0}},
            {M3, "access_channel", {0}},
            {M3, "pwron.led_run_fl", {0}},
            {M3, "X_en", {0}},
            {M3, "err.error_clear_flg", {0}},
            // Enable and clear-error inputs: input 1 enables, input 3 clears errors; the
            // inversion mask "in_xor" switches them. K5R enables with its bit cleared,
            // so it starts with the bit set (servo off).
            {K5Family, "X_StIdenext", {81}},
            {K5Family, "X_StIdClrErr", {83}},
            {K5Family, "in_xor", {0}},
            {K5R, "in_xor", {2}},
            // Feedback and reference.
            {All, "X_enc_pos", {0}},
            {All, "X_vel_fbf", {0}},
            {All, "X_ref_pos", {0}},
            {All, "X_ref_vel", {0}},
            // Supply voltage (read after a reset) and the flash page command (0 = idle).
            {All, "Vbus", {320}},
            {All, "comclrpage", {0}},
            // Task slots: one status word per slot, all idle (the idle word differs by model).
            {K5Family, "task_st", {0x0032007E, 0x0032007E, 0x0032007E, 0x0032007E}},
            {M3, "task_st", {0x000A007E, 0x000A007E, 0x000A007E, 0x000A007E}},
            // Simulator settings of the drive behaviours (docs/drive-behaviour.md): the ends of
            // travel in counts, the position homing ends at, the result a flash save reads back.
            {All & ~RUNE, "sim_travel_min", {-1e9}},
            {All & ~RUNE, "sim_travel_max", {1e9}},
            {All & ~RUNE, "sim_home_offset", {0}},
            {All, "sim_flash_result", {0}},
            // Output word of the I/O module.
            {RUNE, "lumaBus_DO", {0}},
        },
        {faultDefaultVariables(), triggerDefaultVariables()});
    return table;
}

const std::vector<DefaultState>& defaultStates() {
    static const std::vector<DefaultState> table = withBehaviourRows<DefaultState>(
        {
            {K5Family, "X_ready", 0},
            {All, "X_homed", 0},
            {All, "X_run", 0},
            {K5Family, "X_stop", 1},
            {K5Family, "X_LL", 0},
            {K5Family, "X_RL", 0},
            {K5Family, "X_sw1_flag", 0},
            {K5Family, "X_sw2_flag", 0},
            {M3, "X_servo_ready", 0},
            {M3, "X_drive_ready", 1},
            {M3, "COIN", 1},
            {M3, "N_OT", 0},
            {M3, "P_OT", 0},
            {M3, "S_RDY", 0},
            {M3, "ALM", 0},
        },
        {faultDefaultStates(), ioDefaultStates()});
    return table;
}

std::vector<double> nameCode(std::string_view name) {
    std::vector<double> code(3, 0.0);
    for (size_t piece = 0; piece < 3; ++piece) {
        double value = 0.0;
        double weight = 1.0;
        for (size_t k = 0; k < 4 && piece * 4 + k < name.size(); ++k) {
            value += static_cast<signed char>(name[piece * 4 + k]) * weight;
            weight *= 256.0;
        }
        code[piece] = value;
    }
    return code;
}

std::vector<double> tagWords(std::string_view tag) {
    std::vector<double> words(2, 0.0);
    for (size_t word = 0; word < 2; ++word) {
        uint32_t bits = 0;
        for (size_t k = 0; k < 4 && word * 4 + k < tag.size(); ++k)
            bits |= static_cast<uint32_t>(static_cast<unsigned char>(tag[word * 4 + k])) << (8 * k);
        words[word] = static_cast<int32_t>(bits);
    }
    return words;
}

void applyProfile(Slave& slave) {
    const ModelInfo* info = findModel(slave.model);
    if (info == nullptr)
        return;
    for (const DefaultVariable& row : defaultVariables())
        if ((row.models & info->bit) != 0)
            slave.vars.insert_or_assign(std::string(row.name), row.values);
    for (const DefaultState& row : defaultStates())
        if ((row.models & info->bit) != 0)
            slave.states.insert_or_assign(std::string(row.name), row.value);
    slave.vars.insert_or_assign("X_name", nameCode(slave.name));
    slave.vars.insert_or_assign(std::string(info->tagVariable), tagWords(info->tag));
}

}  // namespace vela::sim
