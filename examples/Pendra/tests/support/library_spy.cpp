#include "library_spy.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace pendra::testing {
namespace {

// The console calls from its user-interface thread and its worker at once.
struct SpyState {
    std::mutex mutex;
    const AxisLibrary* target = nullptr;
    std::vector<std::string> calls;
    // Names outlive their axes: a later call with a destroyed handle still shows its name, and a
    // handle value used again by a new axis gets the new name.
    std::map<AxisHandle, std::string> axisNames;
    std::function<void(const std::string&)> observer;
};

SpyState& state() {
    static SpyState instance;
    return instance;
}

std::string describe(AxisHandle axis) {
    if (axis == nullptr)
        return "null";
    const auto found = state().axisNames.find(axis);
    return found == state().axisNames.end() ? "unnamed axis" : found->second;
}
std::string describe(const char* text) { return text == nullptr ? "null" : "\"" + std::string(text) + "\""; }
std::string describe(double value) {
    // Fixed notation needs room: the largest double has 309 digits before the point and the
    // smallest about 324 places after it. to_chars writes no terminating zero, so result.ptr marks
    // the end.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}
std::string describe(int32_t value) { return std::to_string(value); }
std::string describe(uint32_t value) { return std::to_string(value); }
std::string describe(VelaFlag value) { return std::to_string(value); }
// Takes the pointers that match no overload above. The target is not read, since an out-parameter
// need not hold a value before the call.
template <typename T>
std::string describe(T*) {
    return "&";
}

// The fallback does nothing. The overload below wins only when the argument types fit it exactly.
template <typename... A>
void note(const char*, A...) {}
// A new axis is shown by its name from then on.
void note(const char* function, AxisHandle created, const char* name, int32_t, int32_t, int32_t) {
    // The types alone do not prove that an axis was created, so the function name is compared too.
    // A failed creation returns null and leaves no name.
    if (std::string_view(function) == "VELA_CreateAxis" && created != nullptr)
        state().axisNames[created] = name;
}

// A string literal cannot be a template argument, but an object of this type can. N counts the
// terminating zero, so text.data() is a C string.
template <size_t N>
struct FunctionName {
    std::array<char, N> text{};
    constexpr FunctionName(const char (&name)[N]) { std::copy_n(name, N, text.begin()); }
};

template <typename Function>
struct Spy;

template <typename R, typename... A>
struct Spy<R (*)(A...)> {
    template <auto Member, FunctionName Name>
    static R call(A... args) {
        SpyState& spy = state();
        std::unique_lock<std::mutex> lock(spy.mutex);
        std::string line = std::string(Name.text.data()) + "(";
        bool first = true;
        ((line += (first ? "" : ", ") + describe(args), first = false), ...);
        line += ")";
        spy.calls.push_back(line);
        if (spy.observer)
            spy.observer(line);
        const AxisLibrary* target = spy.target;
        lock.unlock();
        if constexpr (std::is_void_v<R>) {
            (target->*Member)(args...);
        } else {
            const R result = (target->*Member)(args...);
            const std::lock_guard<std::mutex> noteLock(spy.mutex);
            note(Name.text.data(), result, args...);
            return result;
        }
    }
};

#define PENDRA_SPY(function) \
  table.function = &Spy<decltype(AxisLibrary::function)>::template call<&AxisLibrary::function, #function>

// A function added to AxisLibrary needs a line here too; without one it is neither recorded nor
// forwarded.
AxisLibrary spyTable() {
    AxisLibrary table;
    PENDRA_SPY(VELA_CreateAxis);
    PENDRA_SPY(VELA_DestroyAxis);
    PENDRA_SPY(VELA_InitialAxis);
    PENDRA_SPY(VELA_GetVersion);
    PENDRA_SPY(VELA_ConnectLumabus);
    PENDRA_SPY(VELA_Disconnect);
    PENDRA_SPY(VELA_GetSlaveAmount);
    PENDRA_SPY(VELA_GetComSuccess);
    PENDRA_SPY(VELA_GetSlaveID);
    PENDRA_SPY(VELA_GetAxisName);
    PENDRA_SPY(VELA_GetFeedbackPos);
    PENDRA_SPY(VELA_GetFeedbackVel);
    PENDRA_SPY(VELA_GetVel);
    PENDRA_SPY(VELA_GetAcc);
    PENDRA_SPY(VELA_GetDec);
    PENDRA_SPY(VELA_GetDecKill);
    PENDRA_SPY(VELA_GetSmoothTime);
    PENDRA_SPY(VELA_GetInPosWidth);
    PENDRA_SPY(VELA_SetVel);
    PENDRA_SPY(VELA_SetAcc);
    PENDRA_SPY(VELA_SetDec);
    PENDRA_SPY(VELA_SetDecKill);
    PENDRA_SPY(VELA_SetSmoothTime);
    PENDRA_SPY(VELA_SetInPosWidth);
    PENDRA_SPY(VELA_ServoOn);
    PENDRA_SPY(VELA_ServoOff);
    PENDRA_SPY(VELA_MoveAbsolute);
    PENDRA_SPY(VELA_MoveRelative);
    PENDRA_SPY(VELA_JogPositive);
    PENDRA_SPY(VELA_JogNegative);
    PENDRA_SPY(VELA_StopMotion);
    PENDRA_SPY(VELA_StartHome);
    PENDRA_SPY(VELA_SetZero);
    PENDRA_SPY(VELA_ResetDrive);
    PENDRA_SPY(VELA_EnableSwLimit);
    PENDRA_SPY(VELA_DisableSwLimit);
    PENDRA_SPY(VELA_IsReady);
    PENDRA_SPY(VELA_IsHomed);
    PENDRA_SPY(VELA_IsStopped);
    PENDRA_SPY(VELA_IsMoving);
    PENDRA_SPY(VELA_IsError);
    PENDRA_SPY(VELA_IsSwLimitEn);
    PENDRA_SPY(VELA_IsHwLimit);
    PENDRA_SPY(VELA_IsSwLimit);
    PENDRA_SPY(VELA_WaitServoReady);
    PENDRA_SPY(VELA_WaitHomeOver);
    PENDRA_SPY(VELA_GetInputStatus);
    PENDRA_SPY(VELA_GetOutputStatus);
    PENDRA_SPY(VELA_GetVar);
    return table;
}

#undef PENDRA_SPY

}  // namespace

// A second spy would redirect the calls of the first, so it is refused. Its destructor does not
// run after the throw, which leaves the first spy's state intact.
LibrarySpy::LibrarySpy(const AxisLibrary& target) : table_(spyTable()) {
    if (state().target != nullptr)
        throw std::logic_error("one LibrarySpy at a time");
    state().target = &target;
}

LibrarySpy::~LibrarySpy() {
    SpyState& spy = state();
    const std::lock_guard<std::mutex> lock(spy.mutex);
    spy.target = nullptr;
    spy.calls.clear();
    spy.axisNames.clear();
    spy.observer = nullptr;
}

std::vector<std::string> LibrarySpy::calls() const {
    const std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::vector<std::string> LibrarySpy::calls(std::string_view function) const {
    const std::lock_guard<std::mutex> lock(state().mutex);
    std::vector<std::string> selected;
    for (const std::string& call : state().calls)
        if (call.starts_with(function) && call.size() > function.size() && call[function.size()] == '(')
            selected.push_back(call);
    return selected;
}

void LibrarySpy::clear() {
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
}

void LibrarySpy::observe(std::function<void(const std::string& call)> observer) {
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().observer = std::move(observer);
}

}  // namespace pendra::testing
