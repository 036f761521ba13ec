// Starts the live view when the library is loaded with VELA_SIM_VIEW set, and
// stops it when the program ends. Without the variable nothing is started.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "trace/diagnostics.h"
#include "bus/network.h"
#include "view/view_server.h"
#include "view/view_token.h"

namespace vela::sim {
namespace {

// Calls and events the page shows as the tail of the trace.
constexpr size_t kTraceTail = 40;

// Where the user looks for it: on stderr, and in the log when it is on.
void announce(const std::string& text) {
    std::fprintf(stderr, "vela: %s\n", text.c_str());
    if (platform::logEnabled())
        platform::logLine("vela", text.c_str());
}

class ViewAtLoad {
public:
    ViewAtLoad() {
        const char* setting = std::getenv("VELA_SIM_VIEW");
        if (setting == nullptr || setting[0] == '\0')
            return;
        try {
            start(setting);
        } catch (const std::exception& failure) {
            announce(std::string("the view is not started: ") + failure.what());
            server_.reset();
        }
    }

private:
    void start(const std::string& setting) {
        std::string error;
        const std::optional<ViewAddress> address = parseViewAddress(setting, error);
        if (!address) {
            announce(error);
            return;
        }
        Simulator& sim = simulator();
        std::string notice;
        server_ = std::make_unique<ViewServer>(sim, viewToken(notice));
        if (!notice.empty())
            announce(notice);
        if (!server_->start(*address, error)) {
            announce(error);
            server_.reset();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(sim.mutex);
            sim.log.keepRecent(kTraceTail);
        }
        if (!isLoopback(address->host))
            announce("warning: the view listens on " + server_->boundAddress() +
                     ", which other machines may reach; whoever has the token can change the simulated network");
        announce("live view of the simulated network: " + server_->pageUrl());
    }

    std::unique_ptr<ViewServer> server_;
};

const ViewAtLoad viewAtLoad;

}  // namespace
}  // namespace vela::sim
