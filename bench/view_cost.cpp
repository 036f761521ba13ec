// The cost of the live view per bus call: run it once as it is (the view off:
// nothing is started) and once with VELA_SIM_VIEW=127.0.0.1:0, when this program
// also opens the page's stream of snapshots and reads it, as a browser would.
// Compare the two runs' times per call (docs/view.md). The default network, so
// the snapshots hold two drives and the trace's tail. The page finds the token
// where the view keeps it ($XDG_RUNTIME_DIR/vela-view-token): give the view a
// fixed port and XDG_RUNTIME_DIR.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "vela/bus.h"
#include "vela/platform.h"
#include "vela/sim.h"

namespace {

// Reads the view's stream, as an open page does, until the program ends.
class OpenPage {
public:
    OpenPage(const std::string& address, const std::string& token) {
        reader_ = std::thread([origin = "http://" + address, token, this] {
            httplib::Client client(origin);
            client.Get(("/events?token=" + token).c_str(), [this](const char*, size_t length) {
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
    state.SetLabel(std::getenv("VELA_SIM_VIEW") != nullptr ? "view on, page open" : "view off");
}
BENCHMARK(BM_BusGetVar)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const char* address = std::getenv("VELA_SIM_VIEW");
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    std::unique_ptr<OpenPage> page;
    if (address != nullptr && folder != nullptr) {
        std::ifstream tokenFile(std::string(folder) + "/vela-view-token");
        std::string token;
        std::getline(tokenFile, token);
        page = std::make_unique<OpenPage>(address, token);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (page)
        std::fprintf(stderr, "the page read %llu bytes of snapshots\n", static_cast<unsigned long long>(page->bytes()));
    return 0;
}
