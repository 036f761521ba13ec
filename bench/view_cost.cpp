// The cost of the live view per bus call (BusGetVar on the default network, so
// the snapshots hold two drives and the trace's tail), in four settings:
//   off       VELA_SIM_VIEW unset: nothing is started, the program has one thread;
//   threaded  VELA_SIM_VIEW unset, and the program has had a second thread;
//   on        the view serves, but no page is open;
//   page      the view serves and a page reads its stream of snapshots, as a browser would.
// The view starts when the library is loaded, so each setting is a run of this
// program of its own. Run without VIEW_COST_SETTING, it runs itself in the four
// settings in turn, round after round, so a load that comes and goes on the
// machine falls on all alike. Each run is 10 repetitions of 0.1 s and gives the
// fastest: the CPU time of the calling thread per call, which others' work on a
// shared machine can only make longer. The report is the median over the
// rounds of that time, of the elapsed time, and of each round's own ratio to
// the first two settings, then each setting's fastest run and its ratios, with
// the machine's load average before and after.
// Flags of the benchmark library given to this program
// (--benchmark_repetitions=20) go on to each run. docs/view.md gives the numbers.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "loopback_port.h"
#include "vela/bus.h"

extern char** environ;

namespace {

constexpr int kRounds = 15;
constexpr const char* kSettingVariable = "VIEW_COST_SETTING";

struct Setting {
    const char* name;
    const char* label;
    bool view;
    bool page;
};

constexpr std::array<Setting, 4> kSettings{{
    {"off", "view off", false, false},
    {"threaded", "view off, 2 threads", false, false},
    {"on", "view on, no page", true, false},
    {"page", "view on, page open", true, true},
}};

// Reads the view's stream, as an open page does, until the program ends.
class OpenPage {
public:
    OpenPage(const std::string& address, const std::string& token) {
        reader_ = std::thread([origin = "http://" + address, token, this] {
            httplib::Client client(origin);
            client.Get("/events", {{"X-Vela-Token", token}}, [this](const char*, size_t length) {
                bytes_ += length;
                return !stopping_;
            });
        });
    }
    ~OpenPage() {
        stopping_ = true;
        reader_.join();
    }
    uint64_t bytes() const { return bytes_; }

private:
    std::atomic<bool> stopping_{false};
    std::atomic<uint64_t> bytes_{0};
    std::thread reader_;
};

BusHandle openDefaultNetwork() {
    static const BusHandle handle = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    return handle;
}

void BM_BusGetVar(benchmark::State& state) {
    const BusHandle handle = openDefaultNetwork();
    double value = 0.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(BusGetVar("X_enc_pos", &value, 0, handle));
}
BENCHMARK(BM_BusGetVar);

// One run in the setting VIEW_COST_SETTING names: the benchmark's JSON on stdout.
int runOneSetting(const std::string& setting, int argc, char** argv) {
    // The C library takes an uncontended lock without atomic instructions only
    // while the process has one thread, and a view runs threads of its own. A
    // program that ever had a second thread (a UI, a worker) pays the atomic
    // lock without any view; this setting shows that share of the view's cost.
    if (setting == "threaded")
        std::thread([] {}).join();
    std::unique_ptr<OpenPage> page;
    if (setting == "page") {
        const char* address = std::getenv("VELA_SIM_VIEW");
        const char* folder = std::getenv("XDG_RUNTIME_DIR");
        std::ifstream tokenFile(std::string(folder != nullptr ? folder : ".") + "/vela-view-token");
        std::string token;
        std::getline(tokenFile, token);
        if (address == nullptr || token.empty()) {
            std::fprintf(stderr, "view_cost: no view to open a page on (is VELA_SIM_VIEW set?)\n");
            return 1;
        }
        page = std::make_unique<OpenPage>(address, token);
        // Measure only once the page is really reading.
        for (int wait = 0; wait < 500 && page->bytes() == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (page->bytes() == 0) {
            std::fprintf(stderr, "view_cost: the page got no snapshot from %s\n", address);
            return 1;
        }
    }
    // Short repetitions, the fastest of which each run reports; flags given to this program come after and win.
    std::string repetitions = "--benchmark_repetitions=10";
    std::string minTime = "--benchmark_min_time=0.1";
    std::string format = "--benchmark_format=json";
    std::vector<char*> arguments{argv[0], repetitions.data(), minTime.data()};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    arguments.push_back(format.data());
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

struct Measured {
    double cpuNs = 0;
    double realNs = 0;
};

// Runs this program in `setting`; the times per call, or nullopt after saying why.
std::optional<Measured> measure(const Setting& setting, int argc, char** argv, const std::filesystem::path& folder) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text(*variable);
        if (!text.starts_with("VELA_SIM_VIEW=") && !text.starts_with("XDG_RUNTIME_DIR=") &&
            !text.starts_with(kSettingVariable))
            environment.emplace_back(text);
    }
    environment.push_back(std::string(kSettingVariable) + "=" + setting.name);
    // Calls cost what the simulator does, not a reading of the system clock.
    if (std::getenv("VELA_VIRTUAL_CLOCK") == nullptr)
        environment.emplace_back("VELA_VIRTUAL_CLOCK=1");
    environment.push_back("XDG_RUNTIME_DIR=" + folder.string());
    if (setting.view)
        environment.push_back("VELA_SIM_VIEW=127.0.0.1:" + std::to_string(freeLoopbackPort()));
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> childArguments(argv, argv + argc);
    childArguments.push_back(nullptr);

    int output[2];
    if (::pipe(output) != 0)
        return std::nullopt;
    const std::string errors = (folder / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, childArguments.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string json;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        json.append(buffer, static_cast<size_t>(got));
    ::close(output[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream said(errors);
        std::fprintf(stderr, "view_cost: the run \"%s\" failed:\n%s\n", setting.label,
                     std::string(std::istreambuf_iterator<char>(said), {}).c_str());
        return std::nullopt;
    }
    const nlohmann::json result = nlohmann::json::parse(json, nullptr, false);
    if (result.is_discarded() || !result.contains("benchmarks") || !result["benchmarks"].is_array()) {
        std::fprintf(stderr, "view_cost: the run \"%s\" gave no result\n", setting.label);
        return std::nullopt;
    }
    // The fastest repetition: what others' work on the machine adds to a call it cannot take away.
    std::optional<Measured> fastest;
    for (const nlohmann::json& run : result["benchmarks"]) {
        if (run.value("run_type", "") != "iteration")
            continue;
        const std::string unit = run.value("time_unit", "ns");
        const double toNs = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1.0;
        const Measured measured{run["cpu_time"].get<double>() * toNs, run["real_time"].get<double>() * toNs};
        if (!fastest || measured.cpuNs < fastest->cpuNs)
            fastest = measured;
    }
    return fastest;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string loadAverage() {
    std::array<double, 3> load{};
    if (getloadavg(load.data(), 3) != 3)
        return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Runs the three settings in turn, kRounds times, and reports the medians.
int compareSettings(int argc, char** argv) {
    char folderTemplate[] = "/tmp/view_cost.XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr) {
        std::perror("view_cost: cannot make a folder for the view's token");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    std::printf("load average (1, 5, 15 min) before: %s on %u cores\n", loadAverage().c_str(),
                std::thread::hardware_concurrency());
    std::array<std::vector<double>, kSettings.size()> cpu;
    std::array<std::vector<double>, kSettings.size()> real;
    bool failed = false;
    for (int round = 1; round <= kRounds && !failed; ++round) {
        std::printf("round %d:", round);
        for (size_t i = 0; i < kSettings.size() && !failed; ++i) {
            const std::optional<Measured> measured = measure(kSettings[i], argc, argv, folder);
            failed = !measured;
            if (measured) {
                cpu[i].push_back(measured->cpuNs);
                real[i].push_back(measured->realNs);
                std::printf("  %s %.1f ns", kSettings[i].name, measured->cpuNs);
            }
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::filesystem::remove_all(folder);
    if (failed)
        return 1;
    std::printf("load average (1, 5, 15 min) after:  %s\n", loadAverage().c_str());
    std::printf("per BusGetVar call, median of %d rounds:\n", kRounds);
    std::printf("  %-22s %8s %8s %12s %14s\n", "", "CPU ns", "elapsed", "CPU vs off", "vs 2 threads");
    // Each round's own ratio: the runs of a round met the same load.
    const auto ratio = [&cpu](size_t setting, size_t base) {
        std::vector<double> ratios;
        for (size_t round = 0; round < cpu[setting].size(); ++round)
            ratios.push_back(100.0 * (cpu[setting][round] - cpu[base][round]) / cpu[base][round]);
        return median(ratios);
    };
    for (size_t i = 0; i < kSettings.size(); ++i)
        std::printf("  %-22s %8.1f %8.1f %+10.1f %% %+12.1f %%\n", kSettings[i].label, median(cpu[i]), median(real[i]),
                    ratio(i, 0), ratio(i, 1));
    // A shared machine can slow a whole run down (a neighbour on the same core);
    // the fastest run of each setting is the least disturbed.
    std::printf("fastest run of the %d:\n", kRounds);
    const auto fastest = [&cpu](size_t setting) { return *std::min_element(cpu[setting].begin(), cpu[setting].end()); };
    for (size_t i = 0; i < kSettings.size(); ++i)
        std::printf("  %-22s %8.1f %8s %+10.1f %% %+12.1f %%\n", kSettings[i].label, fastest(i), "",
                    100.0 * (fastest(i) - fastest(0)) / fastest(0), 100.0 * (fastest(i) - fastest(1)) / fastest(1));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::any_of(argv + 1, argv + argc,
                    [](std::string_view argument) { return argument == "--help" || argument == "-h"; })) {
        std::printf(
            "usage: view_cost [flags of the benchmark library]\n"
            "Measures BusGetVar with the live view off, off in a program with 2 threads, on, and on with a\n"
            "page open, %d rounds of a run of each; the flags go on to every run:\n\n",
            kRounds);
        std::fflush(stdout);
        benchmark::Initialize(&argc, argv);  // prints the library's flags and ends the program
        return 0;
    }
    const char* setting = std::getenv(kSettingVariable);
    if (setting != nullptr)
        return runOneSetting(setting, argc, argv);
    return compareSettings(argc, argv);
}
