// Memory running out while a network is built: the open reports it as it reports
// a bad file (stderr or VELA_LOG, velasim_last_load_error) and the network comes
// up without slaves. Its own program, because it replaces the allocator of the
// whole process: once armed, every large allocation fails.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "vela/sim_fixture.h"

namespace {

std::atomic<bool> failLargeAllocations{false};
// Larger than anything but the events of a big file.
constexpr std::size_t kLarge = 256 * 1024;

void* allocate(std::size_t size) {
    if (failLargeAllocations && size >= kLarge)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

// Five thousand events, each a table of its own.
std::string manyEvents() {
    std::string text = slaveToml("X", "K5");
    for (int i = 0; i < 5000; ++i)
        text += "[[event]]\nat_ms = " + std::to_string(5000 - i) + "\nslave = 0\nanswers = true\n";
    return text;
}

TEST_F(SimTest, RunningOutOfMemoryDuringTheOpenIsReportedLikeABadFile) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    ASSERT_EQ(velasim_slave_count(), 1);
    ::testing::internal::CaptureStderr();
    failLargeAllocations = true;
    const BusHandle handle = open(manyEvents());
    failLargeAllocations = false;
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(velasim_slave_count(), 0);
    const std::string message = velasim_last_load_error();
    EXPECT_EQ(message, root_.networkFile() + ": the network cannot be built: out of memory");
    EXPECT_NE(printed.find("vela: " + message), std::string::npos) << printed;
    // Memory back, the same file opens whole.
    velasim_forget_devices();
    ASSERT_NE(open(manyEvents()), 0u);
    EXPECT_STREQ(velasim_last_load_error(), "");
    EXPECT_EQ(velasim_slave_count(), 1);
}

}  // namespace
}  // namespace vela::simtest
