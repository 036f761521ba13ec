// The live view on a large machine: a generated network of 1,000 slaves (750
// drives of every model, 250 I/O modules), a program reading a variable of each
// slave in turn and moving the positions of 100 of them, in two runs of this
// program of its own (the view starts when the library is loaded):
//   off    VELA_SIM_VIEW unset;
//   pages  the view on, with 4 pages reading its stream, and one of them clicking
//          input 1 of slave 500 and timing until the stream shows it.
// It reports the bus calls' time (median, 99th percentile, largest) in both, and
// for the pages the snapshots each page got a second, their size (whole and
// changes), and the clicks' time to the page. docs/view.md gives the numbers.
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <httplib.h>

#include "loopback_port.h"
#include "vela/bus.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSlaves = 1000;
constexpr int kMovedSlaves = 100;
constexpr int kPages = 4;
constexpr int kClickedSlave = 500;
constexpr int kClicks = 10;
constexpr auto kRunTime = std::chrono::seconds(6);
constexpr const char* kSettingVariable = "VIEW_SCALE_SETTING";

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The slaves' names as the stream writes them: "S0500".
std::string slaveName(int position) {
    char name[16];
    std::snprintf(name, sizeof name, "S%04d", position);
    return name;
}

std::string generatedNetwork() {
    static const char* const kDriveModels[] = {"K5", "K6", "K5R", "M3"};
    std::ostringstream text;
    text << "# 1,000 slaves for the view's benchmark: every fourth an I/O module.\n";
    for (int position = 0; position < kSlaves; ++position) {
        const char* model = position % 4 == 3 ? "RUNE" : kDriveModels[(position / 4) % 4];
        // The clicked slave is a drive: its input 1 is a lamp on its card.
        if (position == kClickedSlave)
            model = "K5";
        text << "\n[[slave]]\nname  = \"" << slaveName(position) << "\"\nmodel = \"" << model << "\"\n";
    }
    return text.str();
}

struct Percentiles {
    double median = 0, p99 = 0, largest = 0;
    size_t count = 0;
};

Percentiles percentiles(std::vector<double>& values) {
    Percentiles result;
    if (values.empty())
        return result;
    std::sort(values.begin(), values.end());
    result.count = values.size();
    result.median = values[values.size() / 2];
    result.p99 = values[values.size() * 99 / 100];
    result.largest = values.back();
    return result;
}

// One page: reads the stream, counts its snapshots and their bytes; the clicking
// page also looks for the clicked input in each.
class Page {
public:
    Page(const std::string& address, const std::string& token, bool clicking)
        : address_(address), token_(token), clicking_(clicking) {
        reader_ = std::thread([this] { read(); });
    }
    ~Page() {
        stopping_ = true;
        reader_.join();
    }

    size_t snapshots() const { return snapshots_; }
    size_t wholeBytes() const { return wholeBytes_; }
    size_t largestChanges() const { return largestChanges_; }
    // How long each snapshot held the simulator's lock, as the view reports it (ms).
    std::vector<double> copyTimes() {
        std::lock_guard<std::mutex> lock(mutex_);
        return copyTimes_;
    }

    // Clicks input 1 of the clicked slave to `on`; the time until a snapshot shows it, or nullopt.
    std::optional<double> click(bool on) {
        httplib::Client client("http://" + address_);
        const auto start = Clock::now();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = on ? '1' : '0';
            seen_ = false;
        }
        const std::string body =
            "action=set_state&slave=" + std::to_string(kClickedSlave) + "&name=I1&value=" + (on ? "1" : "0");
        const auto answer =
            client.Post("/action", {{"X-Vela-Token", token_}}, body, "application/x-www-form-urlencoded");
        if (!answer || answer->status != 200)
            return std::nullopt;
        std::unique_lock<std::mutex> lock(mutex_);
        if (!shown_.wait_for(lock, std::chrono::seconds(5), [this] { return seen_; }))
            return std::nullopt;
        return std::chrono::duration<double, std::milli>(seenAt_ - start).count();
    }

private:
    void read() {
        httplib::Client client("http://" + address_);
        client.set_read_timeout(10, 0);
        client.Get("/events", {{"X-Vela-Token", token_}}, [this](const char* data, size_t length) {
            pending_.append(data, length);
            for (size_t end; (end = pending_.find("\n\n")) != std::string::npos;) {
                message(std::string_view(pending_).substr(0, end));
                pending_.erase(0, end + 2);
            }
            return !stopping_;
        });
    }

    void message(std::string_view text) {
        ++snapshots_;
        if (text.find("\"whole\":true") != std::string_view::npos)
            wholeBytes_ = std::max(wholeBytes_.load(), text.size());
        else
            largestChanges_ = std::max(largestChanges_.load(), text.size());
        if (const size_t copy = text.find("\"copy_ms\":"); copy != std::string_view::npos) {
            std::lock_guard<std::mutex> lock(mutex_);
            copyTimes_.push_back(std::strtod(std::string(text.substr(copy + 10, 24)).c_str(), nullptr));
        }
        if (!clicking_)
            return;
        // A slave's keys come in order: "inputs" before "name".
        const size_t name = text.find("\"name\":\"" + slaveName(kClickedSlave) + "\"");
        if (name == std::string_view::npos)
            return;
        const size_t inputs = text.rfind("\"inputs\":[", name);
        if (inputs == std::string_view::npos)
            return;
        const char first = text[inputs + 10];
        std::lock_guard<std::mutex> lock(mutex_);
        if (!seen_ && first == wanted_) {
            seen_ = true;
            seenAt_ = Clock::now();
            shown_.notify_all();
        }
    }

    const std::string address_;
    const std::string token_;
    const bool clicking_;
    std::thread reader_;
    std::atomic<bool> stopping_{false};
    std::string pending_;
    std::atomic<size_t> snapshots_{0};
    std::atomic<size_t> wholeBytes_{0};
    std::atomic<size_t> largestChanges_{0};
    std::mutex mutex_;
    std::condition_variable shown_;
    std::vector<double> copyTimes_;
    char wanted_ = 0;
    bool seen_ = false;
    Clock::time_point seenAt_;
};

// One run in its setting: the bus calls, timed one by one, with the pages reading meanwhile.
int runOneSetting(const std::string& setting) {
    const BusHandle handle = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    double value = 0.0;
    if (handle == 0 || BusGetVar("X_enc_pos", &value, kSlaves - 1, handle) != 0) {
        std::fprintf(stderr, "view_scale: the generated network did not open\n");
        return 1;
    }
    std::vector<std::unique_ptr<Page>> pages;
    std::string token;
    if (setting == "pages") {
        const char* address = std::getenv("VELA_SIM_VIEW");
        std::ifstream(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/vela-view-token") >> token;
        for (int page = 0; page < kPages; ++page)
            pages.push_back(std::make_unique<Page>(address, token, page == 0));
    }
    std::vector<double> calls;
    calls.reserve(20'000'000);
    std::vector<double> clicks;
    int clicksFailed = 0;
    std::atomic<bool> running{true};
    std::thread clicker;
    if (!pages.empty()) {
        clicker = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::seconds(1));  // the pages have their first snapshot
            for (int click = 0; click < kClicks && running; ++click) {
                if (const std::optional<double> shown = pages[0]->click(click % 2 == 0))
                    clicks.push_back(*shown);
                else
                    ++clicksFailed;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
    }
    const auto start = Clock::now();
    for (uint64_t call = 0; Clock::now() - start < kRunTime; ++call) {
        const uint32_t slave = static_cast<uint32_t>(call % kSlaves);
        const auto before = Clock::now();
        if (slave < kMovedSlaves && call % 7 == 0)
            BusSetVar("X_enc_pos", static_cast<double>(call % 100000), slave, handle);
        else
            BusGetVar("X_enc_pos", &value, slave, handle);
        calls.push_back(std::chrono::duration<double, std::micro>(Clock::now() - before).count());
    }
    const double seconds = msSince(start) / 1000.0;
    running = false;
    if (clicker.joinable())
        clicker.join();
    const Percentiles timed = percentiles(calls);
    std::printf("calls %zu median_us %.3f p99_us %.3f max_us %.1f\n", timed.count, timed.median, timed.p99,
                timed.largest);
    if (!pages.empty()) {
        std::vector<double> rates;
        for (const auto& page : pages)
            rates.push_back(static_cast<double>(page->snapshots()) / seconds);
        std::printf("snapshots_per_s %.1f %.1f %.1f %.1f whole_bytes %zu largest_changes_bytes %zu\n", rates[0],
                    rates[1], rates[2], rates[3], pages[1]->wholeBytes(), pages[1]->largestChanges());
        // The first copy also reads the layout of the slaves and finds their values.
        std::vector<double> copies = pages[1]->copyTimes();
        const double first = copies.empty() ? 0.0 : copies.front();
        if (!copies.empty())
            copies.erase(copies.begin());
        const Percentiles copy = percentiles(copies);
        std::printf("snapshot_copy_under_lock_ms first %.3f then median %.3f p99 %.3f max %.3f\n", first, copy.median,
                    copy.p99, copy.largest);
        const Percentiles shown = percentiles(clicks);
        std::printf("clicks %zu failed %d median_ms %.1f max_ms %.1f\n", shown.count, clicksFailed, shown.median,
                    shown.largest);
    }
    pages.clear();
    BusCloseNetwork(handle, 0);
    return 0;
}

// Runs this program in `setting` on the generated root; its report, or nullopt after saying why.
std::optional<std::string> runSetting(const std::string& setting, char* program, const std::filesystem::path& folder) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text(*variable);
        if (!text.starts_with("VELA_SIM_VIEW=") && !text.starts_with("XDG_RUNTIME_DIR=") &&
            !text.starts_with("VELA_ROOT=") && !text.starts_with(kSettingVariable))
            environment.emplace_back(text);
    }
    environment.push_back(std::string(kSettingVariable) + "=" + setting);
    environment.push_back("VELA_ROOT=" + (folder / "root").string());
    environment.push_back("XDG_RUNTIME_DIR=" + folder.string());
    if (setting == "pages")
        environment.push_back("VELA_SIM_VIEW=127.0.0.1:" + std::to_string(freeLoopbackPort()));
    std::vector<char*> envp;
    for (std::string& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char* arguments[] = {program, nullptr};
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
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(got));
    ::close(output[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream said(errors);
        std::fprintf(stderr, "view_scale: the run \"%s\" failed:\n%s\n", setting.c_str(),
                     std::string(std::istreambuf_iterator<char>(said), {}).c_str());
        return std::nullopt;
    }
    return report;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view argument = argv[1];
        const bool help = argument == "--help" || argument == "-h";
        if (!help)
            std::fprintf(stderr, "view_scale: unknown argument \"%s\"\n", argv[1]);
        std::fprintf(help ? stdout : stderr,
                     "usage: view_scale\nMeasures bus calls on a generated network of %d slaves with the live view "
                     "off and with %d pages open, and the pages' snapshots and clicks.\n",
                     kSlaves, kPages);
        return help ? 0 : 2;
    }
    if (const char* setting = std::getenv(kSettingVariable))
        return runOneSetting(setting);
    char folderTemplate[] = "/tmp/view_scale.XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr) {
        std::perror("view_scale: cannot make a folder for the generated network");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    std::filesystem::create_directories(folder / "root" / "C" / "ARVEN" / "dce");
    std::ofstream(folder / "root" / "C" / "ARVEN" / "dce" / "ethercat.dce") << generatedNetwork();
    int failed = 0;
    for (const char* setting : {"off", "pages"}) {
        const std::optional<std::string> report = runSetting(setting, argv[0], folder);
        if (!report) {
            failed = 1;
            break;
        }
        std::printf("%s:\n%s", setting, report->c_str());
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return failed;
}
