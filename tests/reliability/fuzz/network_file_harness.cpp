// Fuzz harness of the network file: the input is written as ethercat.dce into
// a private root and opened through BusOpenNetwork, as a connect would. A bad
// file must give an empty network and a message naming the file; a good one a
// network whose every slave answers the reads a connect makes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vela/test_environment.h"
#include "vela/bus.h"
#include "vela/sim.h"
#include "vela/sim_testing.h"

namespace {

// The loader reports a bad file on stderr; thousands of inputs a second would bury
// the fuzzer's own report, so stderr points at /dev/null while a file loads.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "network file finding: %s: %s\n", what, detail.c_str());
    std::abort();
}

vela::testing::TempRoot& root() {
    static vela::testing::TempRoot instance;
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("VELA_VIRTUAL_CLOCK", "1", 1);
    root();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    root().writeNetwork(std::string(reinterpret_cast<const char*>(data), size));
    BusHandle handle = 0;
    {
        QuietStderr quiet;
        handle = BusOpenNetwork("C:\\ARVEN\\dce", "ethercat.dce");
    }
    if (handle == 0)
        finding("BusOpenNetwork gave no handle", velasim_last_load_error());

    const std::string error = velasim_last_load_error();
    const int32_t slaves = velasim_slave_count();
    if (!error.empty()) {
        // A bad file is taken as no network at all, and its message says where.
        if (slaves != 0)
            finding("a bad file left slaves", error);
        if (error.find("ethercat.dce") == std::string::npos)
            finding("the message does not name the file", error);
    } else {
        if (slaves < 0)
            finding("negative slave count", std::to_string(slaves));
        // The reads of a connect, at every position and one past the end.
        for (int32_t position = 0; position <= slaves; ++position) {
            const auto slave = static_cast<uint32_t>(position);
            double version = 0.0;
            double name[3] = {0.0, 0.0, 0.0};
            int32_t tag[2] = {0, 0};
            int32_t firmware[3] = {0, 0, 0};
            BusGetVar("ver_mdp", &version, slave, handle);
            BusGetVarArray("X_name", name, 3, slave, handle);
            BusGetWordArray("page6[16262]", tag, 2, slave, handle);
            BusGetWordArray("page7[8]", tag, 2, slave, handle);
            BusGetWordArray("ver_mdp_new", firmware, 3, slave, handle);
            int32_t homed = 0;
            BusGetState(slave, "X_homed", &homed, handle);
        }
    }
    if (BusCloseNetwork(handle, 0) != 0)
        finding("BusCloseNetwork refused the open network", error);
    return 0;
}
