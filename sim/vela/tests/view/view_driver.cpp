// A machine program for the view's browser test: it connects the network of
// its root, jogs X and watches X's input 1 and the error of Y, printing one
// line per cycle of about 10 ms (virtual time), so the test sees what the program
// sees while a browser acts on the network. Positions are printed to the last
// bit, so a replay shows any difference.
//
// view_driver <model of Y: K5|M3> <cycles> [paced]
//   paced: each cycle also waits 20 ms of real time, so a person (or a browser)
//   has time to act; stdin closing or a line on it ends the run early.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "vela/axis.h"
#include "vela/axis_results.h"
#include "vela/sim.h"

namespace {

std::atomic<bool> stopAsked{false};

// 10 ms and a third of a microsecond: the calls fall between whole microseconds,
// as they do on the real clock, so a replay shows whether its times are exact.
constexpr double kCycleMs = 10.000334;

int failed(const char* step, int32_t result) {
    std::fprintf(stderr, "view_driver: %s: %s\n", step, vela_result_name(result));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: view_driver <K5|M3> <cycles> [paced]\n");
        return 2;
    }
    const int32_t modelOfY = std::strcmp(argv[1], "M3") == 0 ? VELA_MODEL_M3 : VELA_MODEL_K5;
    const long cycles = std::stol(argv[2]);
    const bool paced = argc > 3 && std::strcmp(argv[3], "paced") == 0;
    if (paced) {
        std::thread([] {
            std::string line;
            std::getline(std::cin, line);
            stopAsked = true;
        }).detach();
    }

    AxisHandle x = VELA_CreateAxis("X", VELA_UNIT_DEGREE, VELA_MODEL_K5, 0);
    AxisHandle y = VELA_CreateAxis("Y", VELA_UNIT_DEGREE, modelOfY, 0);
    int32_t result = VELA_ConnectLumabus(0);
    if (result != VELA_OK)
        return failed("connect", result);
    if ((result = VELA_ServoOn(x)) != VELA_OK || (result = VELA_WaitServoReady(x, 1000)) != VELA_OK)
        return failed("servo on", result);
    if ((result = VELA_JogPositive(x, 10.0)) != VELA_OK)
        return failed("jog", result);
    for (long cycle = 0; cycle < cycles && !stopAsked; ++cycle) {
        velasim_advance_ms(kCycleMs);
        double position = 0.0;
        VelaFlag input1 = 0;
        VelaFlag errorOfY = 0;
        VELA_GetFeedbackPos(x, &position);
        VELA_GetInputStatus(x, 1, &input1);
        VELA_IsError(y, &errorOfY);
        std::printf("t=%.1f x_pos=%.17g x_in1=%d y_error=%d\n", velasim_now_ms(), position, static_cast<int>(input1),
                    static_cast<int>(errorOfY));
        std::fflush(stdout);
        if (paced)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    VELA_Disconnect();
    VELA_DestroyAxis(x);
    VELA_DestroyAxis(y);
    return 0;
}
