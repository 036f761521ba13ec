// The table of the failure sweep: one row per export, in the order of the
// export table. The default rule of a row is the simple one (the failed call's
// own code, and the export ends there); every exception names the bus call it
// is about and the export's rule behind it.
#include <cstring>

#include "failure_sweep.h"
#include "vela/sim.h"

namespace vela::sweep {
namespace {

// Describes how the exports behave when a bus call under them fails, as data that other code walks
// through rows(). A row wraps one export in a lambda that returns a status code, and adds what
// that export needs: a set-up that puts the drive or the bench in the right state, the expected
// answer per model, and the outcome of a failed call with its exceptions. The set-up has to run
// before the call, because the two share the Bench: firstAdapter() fills bench.adapter and the
// call then reads it, and the destroy row's set-up makes the bench.spare that its call destroys.
// The helpers above the table build outcomes and rule lists that several rows share.
constexpr uint32_t kSlave = 0;
constexpr int32_t kOk = VELA_OK;
constexpr int32_t kWrongModel = VELA_ERR_WRONG_MODEL;
// Kept apart from kWrongModel because one export can refuse in both ways: VELA_GetErrorData is
// expected to give kWrongModel on RUNE but kNotAvailable on M3. Swapping the two in an array below
// changes what a row demands.
constexpr int32_t kNotAvailable = VELA_ERR_NOT_AVAILABLE;

// Answers of the models that lack an export: the position trigger (K5R and M3
// only), its tables (M3 only), the error operations, the M3-only and non-M3 queries.
constexpr std::array<int32_t, kModelCount> kTriggerModels = {kWrongModel, kWrongModel, kOk, kWrongModel, kOk};
// The places in these arrays follow the model codes: 0 is K5, 1 K6, 2 K5R, 3 RUNE and 4 M3. Here
// place 4 alone holds kOk, so the four rows on the trigger position tables expect a refusal from
// the other models. A new model needs a value in every one of these arrays, since a shorter list
// would silently fill the rest with 0.
constexpr std::array<int32_t, kModelCount> kM3Tables = {kWrongModel, kWrongModel, kWrongModel, kWrongModel, kOk};
// Shared by the six software limit rows, from reading and setting the limit positions to enabling,
// disabling and querying them. RUNE accepts these calls, unlike the error operations below, so
// place 3 is kOk here.
constexpr std::array<int32_t, kModelCount> kNotOnM3 = {kOk, kOk, kOk, kOk, kNotAvailable};
// The reverse of kNotOnM3, used by the VELA_IsDriveReady row. The refusal is kNotAvailable and not
// kWrongModel as in the trigger tables, although M3 is the one accepted model in both.
constexpr std::array<int32_t, kModelCount> kOnlyM3 = {kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable, kOk};
// For VELA_GetErrorData, which gives its result as one word of bits. The K5, K6 and K5R places
// succeed, while RUNE and M3 refuse with different codes.
constexpr std::array<int32_t, kModelCount> kFaultWalk = {kOk, kOk, kOk, kWrongModel, kNotAvailable};
// For VELA_GetErrorDataArray, the counterpart of kFaultWalk: a model that succeeds in one array is
// refused with kNotAvailable in the other. RUNE is refused by both, with kWrongModel each time.
constexpr std::array<int32_t, kModelCount> kAlarmWalk = {kNotAvailable, kNotAvailable, kNotAvailable, kWrongModel, kOk};
// The union of the two walks above: a model succeeds here if it has either the fault walk or the
// alarm walk, which leaves RUNE as the one refusal. VELA_IsError and VELA_GetErrorMessage serve
// both kinds of drive and so use this array.
constexpr std::array<int32_t, kModelCount> kErrorModels = {kOk, kOk, kOk, kWrongModel, kOk};

// Every step of a composite operation is attempted; any failure gives one combined code.
Outcome combined(int32_t code) { return {code, Calls::All}; }

// --- Preparing the drive ------------------------------------------------------

void servoOn(Bench& bench) { VELA_ServoOn(bench.axis); }
// Switches on and then waits, because on the K5 family the servo-on ends with the write of the
// inversion mask and does not wait for the ready state itself. Both codes are dropped, so a set-up
// that did not work shows up in the answer of the call that follows.
void servoReady(Bench& bench) {
    VELA_ServoOn(bench.axis);
    VELA_WaitServoReady(bench.axis, 1000);
}
// Sets the state directly in the simulated drive instead of running a homing, so no task is left
// behind and no time passes. The absolute move and the trigger enable test this state first and
// would otherwise end with VELA_ERR_NOT_HOMED before the writes that their rows are about.
void homed(Bench&) { velasim_set_state(kSlave, "X_homed", 1); }

// The fault or alarm read last by the model's walk, so that the walk reads every entry.
void lastFaultOn(Bench& bench) {
    // Indexed by the model code, so the order has to match the answer arrays above. An entry must
    // name the state that its model's walk reads last: with an earlier one raised, a walk that
    // ends at the first fault found would leave the later reads out of the sweep. Reordering a
    // walk in the library means revisiting this list.
    static const char* const kLastEntry[kModelCount] = {"X_HM_Err", "X_OL", "X_HM_Err", nullptr, "ALFB2"};
    // A null entry means that the model has no walk: for RUNE, place 3, nothing is raised, which
    // fits the kWrongModel that the walk rows expect from it.
    if (const char* state = kLastEntry[bench.model])
        velasim_raise_fault(kSlave, state);
}

// --- Connect -------------------------------------------------------------------

// The read-back of the motion parameters does not check its reads: a failed one
// leaves its field 0 and the connect goes on.
std::vector<Exception> connectExceptions(std::vector<Exception> more) {
    // Builds the rule for one read-back variable from its name and the record fields that depend
    // on it. The name is held as a view, so pass string literals, which live as long as the
    // program; the field names are owned strings and are moved into the rule.
    const auto readBack = [](std::string_view name, std::vector<std::string> fields) {
        // The expected result is success with every call still made, and the loss shows only in
        // the record, where the listed fields are zeroed. For "X_acc" that is the field acc; for
        // "Pt533", the velocity, it is four fields, because the three ramp accelerations are
        // computed from it.
        return Exception{"BusGetVar",
                         name,
                         {kOk, Calls::All, 0, Record::Zeroed, std::move(fields)},
                         "the read-back stores 0 for a failed read"};
    };
    // Rules common to both ways of connecting. They fall into three groups: start-up calls whose
    // result is not looked at, reads that identify the axis and its model and end the connect with
    // an error, and set-up reads after which the connect still succeeds. The variables of K5
    // family and M3 drives stand side by side, so for a given model part of the list goes unused.
    std::vector<Exception> rules = {
        {"BusInitialise", "", {kOk, Calls::All}, "not checked"},
        {"BusPrepare", "", {kOk, Calls::All}, "not checked"},
        {"BusStartNetwork", "", {kOk, Calls::All}, "not checked"},
        {"BusOpenNetwork",
         "",
         {VELA_ERR_NO_SLAVES, Calls::Any, 0, Record::Unchanged},
         "not checked: no network, no slave answers"},
        {"BusGetVar", "ver_mdp", {kOk, Calls::Retry}, "the count reads a position again until 50 reads fail"},
        {"BusGetVarArray",
         "X_name",
         {VELA_ERR_AXIS_NOT_FOUND, Calls::Stop, 0, Record::Unchanged},
         "an unreadable name stays 0, which no axis carries"},
        {"BusGetWordArray",
         "page6[16262]",
         {VELA_ERR_WRONG_MODEL, Calls::Stop, 0, Record::Unchanged},
         "an unreadable type tag fits no model"},
        {"BusGetWordArray",
         "page7[8]",
         {VELA_ERR_WRONG_MODEL, Calls::Stop, 0, Record::Unchanged},
         "an unreadable type tag fits no model"},
        {"BusGetWordArray",
         "ver_mdp_new",
         {VELA_ERR_FIRMWARE_TOO_OLD, Calls::Stop, 0, Record::Unchanged},
         "an unreadable firmware number is 0"},
        {"BusGetVar",
         "X_rotaryType",
         {kOk, Calls::Any, 0, Record::Unchecked},
         "the motor type stays 0: the unit set-up refuses it or reads another speed variable"},
        {"BusGetVar",
         "X_cntperunit",
         {kOk, Calls::All, 0, Record::Unchecked},
         "the unit set-up fails unseen: the factors stay 1.0"},
        {"BusGetVar",
         "X_display_perrev",
         {kOk, Calls::All, 0, Record::Unchecked},
         "the unit set-up fails unseen: the factors stay 1.0"},
        readBack("X_vel_max", {"vel"}),
        readBack("X_acc", {"acc"}),
        readBack("X_dcc", {"dec"}),
        readBack("X_dcc_kill", {"decKill"}),
        readBack("X_new_sm_fac", {"smoothTime"}),
        readBack("X_tr", {"inPosWidth"}),
        readBack("X_sw2_pos", {"swUpper"}),
        readBack("X_sw1_pos", {"swLower"}),
        readBack("X_sw_pos_prot_en", {"swEnabled"}),
        // The ramp times are turned into accelerations with the velocity just read.
        readBack("Pt533", {"vel", "acc", "dec", "decKill"}),
        readBack("Pt534", {"acc"}),
        readBack("Pt537", {"dec"}),
        readBack("Pt538", {"decKill"}),
        readBack("Pt217", {"smoothTime"}),
        readBack("X_tr_coin", {"inPosWidth"}),
    };
    // The row's own rules come first: the first rule that fits a call decides.
    more.insert(more.end(), rules.begin(), rules.end());
    // The order matters when both lists name the same call. The connect by adapter adds its own
    // BusOpenNetwork rule with VELA_ERR_BAD_ARGUMENT, and the shared list has one with
    // VELA_ERR_NO_SLAVES; as the row's rule comes first, the sweep expects VELA_ERR_BAD_ARGUMENT
    // there, while the plain connect, which passes an empty list, still expects
    // VELA_ERR_NO_SLAVES.
    return more;
}

// The first adapter the bus library lists, as a caller hands it back.
void firstAdapter(Bench& bench) {
    // Value-initialised, so that the clear at the end gets a list in a known state even if the
    // query failed and filled in nothing.
    NetworkAdapterList list{};
    // The count is tested as well as the code, since a query can succeed with no adapter found and
    // entries[0] must not be read then. In that case bench.adapter keeps what it held before.
    if (VELA_GetNetworkAdapterInfo(&list) == VELA_OK && list.count > 0)
        bench.adapter = list.entries[0].firstText;
    // Comes after the text has been taken from the entry, because the list must not be read once
    // it is cleared. It runs whatever the query answered, so the set-up leaves no list behind.
    VELA_ClearNetworkAdapterInfo(&list);
}

// --- Trigger tables --------------------------------------------------------------

// A table entry: index, data and the drive function are all attempted, then the
// entry is given up without waiting; a failed poll of the task keeps the last answer.
std::vector<Exception> tableExceptions() {
    // Shared by the two rows that write a table entry, the position and the state one. The 3 in
    // the prefix counts the index write, the data write and the function start: whichever of them
    // fails, those three calls are still expected and the polls of "task_st" after them are not.
    return {
        {"BusSetVar", "", {VELA_ERR_VAR_WRITE, Calls::Prefix, 3}, "index, data and function all attempted"},
        {"BusRunFunction", "", {VELA_ERR_VAR_WRITE, Calls::Prefix, 3}, "a function not started gives 21"},
        {"BusGetWordArray",
         "task_st",
         {kOk, Calls::Any},
         "a failed poll keeps the last answer: one poll more when the failed one would have seen the end"},
    };
}

// Designated initialisers must follow the order in which Row declares its members, so a new field
// goes in its place: call, setup, answer, onFailure, exceptions, with driveSets and connected
// after those. What a row leaves out takes the default of Row. The vector is filled while the
// program's static objects are initialised, so static initialisers in other source files must not
// count on its contents.
const std::vector<Row> kRows = {
    {.exportName = "VELA_CreateAxis",
     .call =
         [](Bench&) {
             // Works on an axis of its own and leaves bench.axis alone. It is destroyed inside the
             // call, so repeated runs of this row do not pile up axes.
             AxisHandle axis = VELA_CreateAxis("Q", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
             VELA_DestroyAxis(axis);
             // The export gives a handle and no status, so the row turns a null handle into
             // VELA_ERR_NO_AXIS to have a code that can be compared.
             return axis != nullptr ? kOk : VELA_ERR_NO_AXIS;
         }},
    {.exportName = "VELA_DestroyAxis",
     .call =
         [](Bench& b) {
             // Destroys the spare that the set-up made and not bench.axis, which belongs to the
             // bench. The set-up has to run before each call, since the handle is used up here.
             VELA_DestroyAxis(b.spare);
             // Drops the dead handle, so that nothing later can use it or destroy it a second
             // time.
             b.spare = nullptr;
             // A fixed answer: the row takes no result from the destroy itself, so its worth lies
             // in the call coming back.
             return kOk;
         },
     .setup = [](Bench& b) { b.spare = VELA_CreateAxis("Q", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0); }},
    {.exportName = "VELA_InitialAxis",
     .call = [](Bench& b) { return VELA_InitialAxis(b.axis, 50, 500, 400, 1000, 10, 0.5, 100, -100); },
     .onFailure = combined(VELA_ERR_VAR_WRITE)},
    {.exportName = "VELA_GetVersion",
     .call =
         [](Bench&) {
             // Zeroed, so that a call which writes nothing leaves an empty string with length 0.
             // That is the one sign of failure this row has, and it is reported as
             // VELA_ERR_BAD_ARGUMENT.
             char text[256] = {};
             VELA_GetVersion(text);
             return std::strlen(text) > 0 ? kOk : VELA_ERR_BAD_ARGUMENT;
         }},
    {.exportName = "VELA_ConnectLumabus",
     .call = [](Bench&) { return VELA_ConnectLumabus(0); },
     .exceptions = connectExceptions({}),
     .connected = false},
    {.exportName = "VELA_Disconnect",
     .call = [](Bench&) { return VELA_Disconnect(); },
     .exceptions = {{"BusCloseNetwork", "", {kOk, Calls::All}, "not checked: the library forgets the network"}}},
    {.exportName = "VELA_GetSlaveAmount",
     .call =
         [](Bench&) {
             // The count is not compared with anything. As in the other query rows, the out
             // variable is there to give the export somewhere to write, and the row is judged by
             // the returned code.
             int32_t count = 0;
             return VELA_GetSlaveAmount(&count);
         }},
    {.exportName = "VELA_GetComSuccess",
     .call =
         [](Bench&) {
             int32_t state = 0;
             // This export answers 1 for success where the others answer VELA_OK, so its result is
             // translated. Returned as it is, a working link would look like an error code.
             return VELA_GetComSuccess(&state) == 1 ? kOk : VELA_ERR_NOT_CONNECTED;
         }},
    {.exportName = "VELA_GetSlaveID",
     .call =
         [](Bench& b) {
             // Starts at -1, which no slave position uses, so in a debugger an unwritten result
             // can be told from slave 0.
             int32_t slave = -1;
             return VELA_GetSlaveID(b.axis, &slave);
         }},
    {.exportName = "VELA_GetAxisName",
     .call =
         [](Bench& b) {
             char name[13] = {};
             return VELA_GetAxisName(b.axis, name);
         }},
    {.exportName = "VELA_GetFeedbackPos",
     .call =
         [](Bench& b) {
             // The row gives neither onFailure nor exceptions, so a failed bus call is held to the
             // simple default rule. The getters that follow, up to the in-position width, are
             // written the same way.
             double value = 0;
             return VELA_GetFeedbackPos(b.axis, &value);
         }},
    {.exportName = "VELA_GetFeedbackVel",
     .call =
         [](Bench& b) {
             double value = 0;
             return VELA_GetFeedbackVel(b.axis, &value);
         }},
    {.exportName = "VELA_GetVel",
     .call =
         [](Bench& b) {
             double value = 0;
             return VELA_GetVel(b.axis, &value);
         }},
    {.exportName = "VELA_GetAcc",
     .call =
         [](Bench& b) {
             double value = 0;
             return VELA_GetAcc(b.axis, &value);
         }},
    {.exportName = "VELA_GetDec",
     .call =
         [](Bench& b) {
             double value = 0;
             return VELA_GetDec(b.axis, &value);
         }},
    {.exportName = "VELA_GetDecKill",
     .call =
         [](Bench& b) {
             double value = 0;
             return VELA_GetDecKill(b.axis, &value);
         }},
    {.exportName = "VELA_GetSmoothTime",
     .call =
         [](Bench& b) {
             // An int32_t where the neighbouring getters take a double: the export writes through
             // this pointer, so the type has to match its parameter exactly.
             int32_t value = 0;
             return VELA_GetSmoothTime(b.axis, &value);
         }},
    {.exportName = "VELA_GetInPosWidth",
     .call =
         [](Bench& b) {
             double value = 0;
             return VELA_GetInPosWidth(b.axis, &value);
         }},
    {.exportName = "VELA_GetSwLimitPos",
     .call =
         [](Bench& b) {
             // Two separate variables, since the export writes upper and lower through their own
             // pointers, in that order.
             double upper = 0;
             double lower = 0;
             return VELA_GetSwLimitPos(b.axis, &upper, &lower);
         },
     .answer = kNotOnM3},
    // The setters store the magnitude before the write; M3's velocity also rewrites
    // the three ramp times, all attempted.
    {.exportName = "VELA_SetVel",
     .call = [](Bench& b) { return VELA_SetVel(b.axis, -75); },
     .onFailure = combined(VELA_ERR_VAR_WRITE)},
    {.exportName = "VELA_SetAcc", .call = [](Bench& b) { return VELA_SetAcc(b.axis, 750); }},
    {.exportName = "VELA_SetDec", .call = [](Bench& b) { return VELA_SetDec(b.axis, 650); }},
    {.exportName = "VELA_SetDecKill", .call = [](Bench& b) { return VELA_SetDecKill(b.axis, 5000); }},
    {.exportName = "VELA_SetSmoothTime", .call = [](Bench& b) { return VELA_SetSmoothTime(b.axis, 100); }},
    {.exportName = "VELA_SetInPosWidth", .call = [](Bench& b) { return VELA_SetInPosWidth(b.axis, 0.25); }},
    {.exportName = "VELA_SetSwLimitPos",
     .call = [](Bench& b) { return VELA_SetSwLimitPos(b.axis, 90, -90); },
     .answer = kNotOnM3,
     .onFailure = combined(VELA_ERR_VAR_WRITE)},
    // Servo on: K5 family reads the enable input's id and the inversion mask, then
    // writes the mask; M3 writes three variables and polls its ready state.
    {.exportName = "VELA_ServoOn",
     .call = [](Bench& b) { return VELA_ServoOn(b.axis); },
     .onFailure = {VELA_ERR_VAR_WRITE, Calls::Stop},
     .exceptions =
         {
             {"BusGetVar",
              "X_StIdenext",
              {VELA_ERR_VAR_WRITE, Calls::DropTail, 1},
              "an unreadable input id counts as no input: nothing is written"},
             {"BusGetVar",
              "in_xor",
              {VELA_ERR_VAR_WRITE, Calls::DropTail, 1},
              "without the mask the other inversion bits would be lost: nothing is written"},
             {"BusSetVar", "access_channel", combined(VELA_ERR_VAR_WRITE), "every M3 step attempted"},
             {"BusSetVar", "pwron.led_run_fl", combined(VELA_ERR_VAR_WRITE), "every M3 step attempted"},
             {"BusSetVar",
              "X_en",
              {VELA_ERR_VAR_WRITE, Calls::Stop},
              "a drive that refused the enable order stays off"},
             {"BusGetState", "S_RDY", {kOk, Calls::Stop}, "an unreadable ready state ends the wait as a success"},
         }},
    {.exportName = "VELA_ServoOff",
     .call = [](Bench& b) { return VELA_ServoOff(b.axis); },
     .setup = servoOn,
     .onFailure = {VELA_ERR_VAR_WRITE, Calls::Stop},
     .exceptions =
         {
             {"BusGetVar",
              "X_StIdenext",
              {VELA_ERR_VAR_WRITE, Calls::DropTail, 1},
              "an unreadable input id counts as no input: nothing is written"},
             {"BusGetVar",
              "in_xor",
              {VELA_ERR_VAR_WRITE, Calls::DropTail, 1},
              "without the mask the other inversion bits would be lost: nothing is written"},
         }},
    // Moves: the homed test first, then velocity, acceleration and deceleration all
    // attempted (stored whatever the drive says), and the target only when all succeeded.
    {.exportName = "VELA_MoveAbsolute",
     .call = [](Bench& b) { return VELA_MoveAbsolute(b.axis, 10, 60, 600, 700); },
     .setup = homed,
     .onFailure = {VELA_ERR_VAR_WRITE, Calls::DropTail, 1},
     .exceptions =
         {
             {"BusGetState",
              "X_homed",
              {VELA_ERR_NOT_HOMED, Calls::Stop, 0, Record::Unchanged},
              "an unreadable homed state counts as not homed: nothing is written"},
             {"BusSetVar", "X_trg", {VELA_ERR_VAR_WRITE, Calls::Stop}, "the target is the last step"},
         }},
    {.exportName = "VELA_MoveRelative",
     .call = [](Bench& b) { return VELA_MoveRelative(b.axis, 5, 60, 600, 700); },
     .onFailure = {VELA_ERR_VAR_WRITE, Calls::DropTail, 1},
     .exceptions =
         {
             {"BusGetVar",
              "X_ref_pos",
              {VELA_ERR_VAR_WRITE, Calls::DropTail, 1},
              "a failed reference read fails the move: no target"},
             {"BusSetVarLong", "X_trg", {VELA_ERR_VAR_WRITE, Calls::Stop}, "the target is the last step"},
         }},
    {.exportName = "VELA_JogPositive", .call = [](Bench& b) { return VELA_JogPositive(b.axis, 30); }},
    {.exportName = "VELA_JogNegative", .call = [](Bench& b) { return VELA_JogNegative(b.axis, 30); }},
    {.exportName = "VELA_StopMotion", .call = [](Bench& b) { return VELA_StopMotion(b.axis); }},
    // Homing: K5 family starts a drive function; M3 switches the servo on (all of it)
    // and writes its home command, both attempted.
    {.exportName = "VELA_StartHome",
     .call = [](Bench& b) { return VELA_StartHome(b.axis); },
     .onFailure = combined(VELA_ERR_FUNCTION_FAILED),
     .exceptions =
         {
             {"BusRunFunction", "", {VELA_ERR_FUNCTION_FAILED, Calls::Stop}, "the homing function not started"},
             {"BusSetVar",
              "X_en",
              {VELA_ERR_FUNCTION_FAILED, Calls::Any},
              "not checked by the servo-on: its ready wait then times out"},
             {"BusGetState",
              "S_RDY",
              {kOk, Calls::Any},
              "an unreadable ready state ends the servo-on wait as a success; the home command follows"},
         },
     // An M3 drive whose servo is not ready drops the home command.
     .driveSets = {"app.home_cmd"}},
    {.exportName = "VELA_SetZero",
     .call = [](Bench& b) { return VELA_SetZero(b.axis); },
     .onFailure = combined(VELA_ERR_VAR_WRITE)},
    // Reset: the reset order is not checked; the drive answers again when "Vbus" reads.
    {.exportName = "VELA_ResetDrive",
     .call = [](Bench& b) { return VELA_ResetDrive(b.axis); },
     .exceptions =
         {
             {"BusResetDrive", "", {kOk, Calls::Any}, "not checked: the drive that never restarted answers at once"},
             {"BusGetVar", "Vbus", {kOk, Calls::Retry}, "the drive is polled until it answers"},
         }},
    {.exportName = "VELA_ClearError", .call = [](Bench& b) { return VELA_ClearError(b.axis); }},
    {.exportName = "VELA_EnableSwLimit",
     .call = [](Bench& b) { return VELA_EnableSwLimit(b.axis); },
     .answer = kNotOnM3,
     .onFailure = {kByOperation, Calls::Stop, 0, Record::Unchanged}},
    {.exportName = "VELA_DisableSwLimit",
     .call = [](Bench& b) { return VELA_DisableSwLimit(b.axis); },
     .setup = [](Bench& b) { VELA_EnableSwLimit(b.axis); },
     .answer = kNotOnM3,
     .onFailure = {kByOperation, Calls::Stop, 0, Record::Unchanged}},
    {.exportName = "VELA_IsReady",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_IsReady(b.axis, &flag);
         }},
    {.exportName = "VELA_IsHomed",
     .call =
         [](Bench& b) {
             // No homed() set-up here: the row asks whether the state can be read, and a drive
             // that is not homed is as good an answer as one that is.
             VelaFlag flag = 0;
             return VELA_IsHomed(b.axis, &flag);
         }},
    {.exportName = "VELA_IsStopped",
     .call =
         [](Bench& b) {
             // The set-up brings the servo to ready first, so the query runs on an enabled drive
             // that has been given no move.
             VelaFlag flag = 0;
             return VELA_IsStopped(b.axis, &flag);
         },
     .setup = servoReady},
    {.exportName = "VELA_IsMoving",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_IsMoving(b.axis, &flag);
         }},
    {.exportName = "VELA_IsError",
     .call =
         [](Bench& b) {
             // No fault is raised beforehand, unlike in the rows that fetch the error data, so the
             // query is swept on a drive without one.
             VelaFlag flag = 0;
             return VELA_IsError(b.axis, &flag);
         },
     .answer = kErrorModels},
    {.exportName = "VELA_IsSwLimitEn",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_IsSwLimitEn(b.axis, &flag);
         },
     .answer = kNotOnM3},
    // Both limit switches are read whatever the first read gave.
    {.exportName = "VELA_IsHwLimit",
     .call =
         [](Bench& b) {
             // Both flags are needed even when one read fails, because the export goes on to the
             // second switch and then gives a single VELA_ERR_STATE_READ for the pair.
             VelaFlag negative = 0;
             VelaFlag positive = 0;
             return VELA_IsHwLimit(b.axis, &negative, &positive);
         },
     .onFailure = combined(VELA_ERR_STATE_READ)},
    {.exportName = "VELA_IsSwLimit",
     .call =
         [](Bench& b) {
             VelaFlag lower = 0;
             VelaFlag upper = 0;
             return VELA_IsSwLimit(b.axis, &lower, &upper);
         },
     .answer = kNotOnM3,
     .onFailure = combined(VELA_ERR_STATE_READ)},
    // The I/O module has no servo: its ready state never comes.
    {.exportName = "VELA_WaitServoReady",
     .call = [](Bench& b) { return VELA_WaitServoReady(b.axis, 1000); },
     .setup = servoOn,
     .answer = {kOk, kOk, kOk, VELA_ERR_TIMEOUT, kOk}},
    {.exportName = "VELA_WaitHomeOver",
     .call = [](Bench& b) { return VELA_WaitHomeOver(b.axis, 1000); },
     .setup = homed},
    {.exportName = "VELA_WaitMoveOver", .call = [](Bench& b) { return VELA_WaitMoveOver(b.axis, 1000); }},
    {.exportName = "VELA_GetInputStatus",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_GetInputStatus(b.axis, 1, &flag);
         }},
    {.exportName = "VELA_GetOutputStatus",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_GetOutputStatus(b.axis, 2, &flag);
         }},
    // Switching an output: any failed step, the module's read of its output word
    // and a servo drive's read of the output to toggle included, gives 23.
    {.exportName = "VELA_SetOutput",
     .call = [](Bench& b) { return VELA_SetOutput(b.axis, 2); },
     .onFailure = {VELA_ERR_STATE_WRITE, Calls::Stop}},
    {.exportName = "VELA_ClearOutput",
     .call = [](Bench& b) { return VELA_ClearOutput(b.axis, 2); },
     .setup = [](Bench& b) { VELA_SetOutput(b.axis, 2); },
     .onFailure = {VELA_ERR_STATE_WRITE, Calls::Stop}},
    {.exportName = "VELA_ToggleOutput",
     .call = [](Bench& b) { return VELA_ToggleOutput(b.axis, 3); },
     .onFailure = {VELA_ERR_STATE_WRITE, Calls::Stop}},
    {.exportName = "VELA_SetTriggerPosition",
     .call = [](Bench& b) { return VELA_SetTriggerPosition(b.axis, 10, 30, 0); },
     .answer = kTriggerModels,
     .onFailure = combined(VELA_ERR_VAR_WRITE)},
    {.exportName = "VELA_SetTriggerInterval",
     .call = [](Bench& b) { return VELA_SetTriggerInterval(b.axis, 2); },
     .answer = kTriggerModels},
    {.exportName = "VELA_EnableTrigger",
     .call = [](Bench& b) { return VELA_EnableTrigger(b.axis, 1, 100); },
     .setup = homed,
     .answer = kTriggerModels,
     .onFailure = combined(VELA_ERR_VAR_WRITE),
     .exceptions = {{"BusGetState",
                     "X_homed",
                     {VELA_ERR_NOT_HOMED, Calls::Stop},
                     "an unreadable homed state counts as not homed"}}},
    {.exportName = "VELA_DisableTrigger",
     .call = [](Bench& b) { return VELA_DisableTrigger(b.axis); },
     .answer = kTriggerModels},
    {.exportName = "VELA_SetVar", .call = [](Bench& b) { return VELA_SetVar(b.axis, "user_value", 1234); }},
    {.exportName = "VELA_SetState", .call = [](Bench& b) { return VELA_SetState(b.axis, "X_homed", 1); }},
    {.exportName = "VELA_GetVar",
     .call =
         [](Bench& b) {
             // Reads through the general access by name. "Vbus" is the variable that the drive
             // reset polls too, so it is one that a running drive answers.
             double value = 0;
             return VELA_GetVar(b.axis, "Vbus", &value);
         }},
    {.exportName = "VELA_GetState",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_GetState(b.axis, "X_homed", &flag);
         }},
    {.exportName = "VELA_RunFuncPDL",
     .call =
         [](Bench& b) {
             // The task number is received but not used: the row ends once the function has been
             // started and does not wait for it.
             int32_t task = -1;
             return VELA_RunFuncPDL(b.axis, "User_Short", &task);
         }},
    {.exportName = "VELA_KillTask",
     .call = [](Bench& b) { return VELA_KillTask(b.axis, 1, 0); },
     .setup =
         [](Bench& b) {
             // The number of the started task stays in this local variable. The call passes a
             // fixed 1 to VELA_KillTask, so it does not depend on what was returned here.
             int32_t task = -1;
             VELA_RunFuncPDL(b.axis, "User_Loop", &task);
         }},
    {.exportName = "VELA_GetErrorData",
     .call =
         [](Bench& b) {
             // One word takes the result of the whole walk. With the last entry raised by the
             // set-up, the walk gets past the earlier reads, so a failure can be placed on each of
             // them.
             int32_t bits = 0;
             return VELA_GetErrorData(b.axis, &bits);
         },
     .setup = lastFaultOn,
     .answer = kFaultWalk},
    {.exportName = "VELA_IsTaskRunning",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_IsTaskRunning(b.axis, 2, &flag);
         }},
    {.exportName = "VELA_SetCallBackStates",
     .call = [](Bench&) { return VELA_SetCallBackStates(3); },
     .exceptions = {{"BusSetCallbackStates", "", {kOk, Calls::All}, "not checked"}}},
    {.exportName = "VELA_GetErrorDataArray",
     .call =
         [](Bench& b) {
             // Three words, the room the alarm walk needs for its bits. The export gets a bare
             // pointer and no length, so the array must not be made smaller.
             uint32_t words[3] = {};
             return VELA_GetErrorDataArray(b.axis, words);
         },
     .setup = lastFaultOn,
     .answer = kAlarmWalk},
    {.exportName = "VELA_IsDriveReady",
     .call =
         [](Bench& b) {
             VelaFlag flag = 0;
             return VELA_IsDriveReady(b.axis, &flag);
         },
     .answer = kOnlyM3},
    {.exportName = "VELA_SetComunicationPar",
     .call =
         [](Bench&) {
             // Takes no status from the export and answers kOk whatever happens. The row shows
             // that the call returns, not that the values were taken over.
             VELA_SetComunicationPar(200, 200, 6);
             return kOk;
         }},
    // Flash save: the drive does not answer while it saves; the first read that
    // succeeds decides, so a failed read is read again.
    {.exportName = "VELA_SendRAMtoFalsh",
     .call = [](Bench& b) { return VELA_SendRAMtoFalsh(b.axis); },
     .exceptions = {{"BusGetVar", "comclrpage", {kOk, Calls::Retry}, "read again until it answers"}}},
    {.exportName = "VELA_SendRAMtoFlash",
     .call = [](Bench& b) { return VELA_SendRAMtoFlash(b.axis); },
     .exceptions = {{"BusGetVar", "comclrpage", {kOk, Calls::Retry}, "read again until it answers"}}},
    {.exportName = "VELA_Reconnect",
     .call = [](Bench&) { return VELA_Reconnect(100); },
     .exceptions =
         {
             {"BusReconnect", "", {kOk, Calls::All}, "not checked: the link check decides"},
             {"BusCheckLink", "", {VELA_ERR_NOT_CONNECTED, Calls::Stop}, "the link check failing gives 10"},
         }},
    {.exportName = "VELA_SetTriggerPositionArray",
     .call = [](Bench& b) { return VELA_SetTriggerPositionArray(b.axis, 5, 12.5); },
     .answer = kM3Tables,
     .exceptions = tableExceptions()},
    {.exportName = "VELA_SetTriggerPositionStartIndex",
     .call = [](Bench& b) { return VELA_SetTriggerPositionStartIndex(b.axis, 3); },
     .answer = kM3Tables},
    {.exportName = "VELA_SetTriggerPositionEndIndex",
     .call = [](Bench& b) { return VELA_SetTriggerPositionEndIndex(b.axis, 200); },
     .answer = kM3Tables},
    {.exportName = "VELA_SetTriggerPositionStateArray",
     .call = [](Bench& b) { return VELA_SetTriggerPositionStateArray(b.axis, 7, 1); },
     .answer = kM3Tables,
     .exceptions = tableExceptions()},
    {.exportName = "VELA_GetVarArray",
     .call =
         [](Bench& b) {
             // The size and the 4 passed below belong together: the export sees a pointer and a
             // count, so a larger count would write past the end of the array.
             double values[4] = {};
             return VELA_GetVarArray(b.axis, "task_st", values, 4);
         }},
    {.exportName = "VELA_SetVarArray",
     .call =
         [](Bench& b) {
             // A fraction, a negative and a whole number, so that the write covers more than one
             // kind of value. The 3 passed below must stay equal to the array's length.
             const double values[3] = {1.5, -2, 3};
             return VELA_SetVarArray(b.axis, "user_table", values, 3);
         }},
    // Error message: the walk, then the drive's code and text of the fault found (K5
    // family), or the alarm state, the log counter and the log text (M3).
    {.exportName = "VELA_GetErrorMessage",
     .call =
         [](Bench& b) {
             // Zeroed, so the text stays a valid empty string where the export gives none, as when
             // BusGetErrorCode fails and VELA_ERR_TEXT_UNAVAILABLE is expected.
             char text[256] = {};
             return VELA_GetErrorMessage(b.axis, text);
         },
     .setup = lastFaultOn,
     .answer = kErrorModels,
     .exceptions =
         {{"BusGetErrorCode", "", {VELA_ERR_TEXT_UNAVAILABLE, Calls::All}, "not checked: code 0 has no text"}}},
    {.exportName = "VELA_ConnectLumabusByNetworkAdapter",
     .call = [](Bench& b) { return VELA_ConnectLumabusByNetworkAdapter(b.adapter.c_str()); },
     .setup = firstAdapter,
     .exceptions = connectExceptions({
         {"BusSelectAdapter", "", {VELA_ERR_BAD_ARGUMENT, Calls::Stop, 0, Record::Unchanged}, "the adapter refused"},
         {"BusOpenNetwork",
          "",
          {VELA_ERR_BAD_ARGUMENT, Calls::Prefix, 4, Record::Unchanged},
          "not checked: the adapter is refused for the network that did not open"},
     }),
     .connected = false},
    {.exportName = "VELA_GetNetworkAdapterInfo",
     .call =
         [](Bench&) {
             NetworkAdapterList list{};
             // The code is saved before the list is cleared, so that the result of the clear
             // cannot take its place. The clear follows a failed query too, and nothing stays
             // allocated between runs of the sweep.
             const int32_t result = VELA_GetNetworkAdapterInfo(&list);
             VELA_ClearNetworkAdapterInfo(&list);
             return result;
         }},
    {.exportName = "VELA_ClearNetworkAdapterInfo",
     .call =
         [](Bench&) {
             // The list was never filled by a query, so this row covers the clear of an empty
             // list. Clearing a filled one happens in the row above and in firstAdapter().
             NetworkAdapterList list{};
             return VELA_ClearNetworkAdapterInfo(&list);
         }},
};

}  // namespace

// The way in from other source files, since kRows itself sits in the unnamed namespace. The
// reference stays good until the program's static objects are destroyed, so callers can keep
// references to single rows without copying them.
const std::vector<Row>& rows() { return kRows; }

}  // namespace vela::sweep
