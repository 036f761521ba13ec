// The network adapters: the list, selecting one, and the controls that make
// the list fail or report another count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vela/sim_fixture.h"

namespace vela::simtest {
namespace {

using vela::testing::SimTest;
using vela::testing::slaveToml;

class Adapters : public SimTest {
protected:
    char message_[256] = {};
    // Holds the identifier, and is as long as the 250 bytes BusSelectAdapter reads at most.
    char first_[250] = {};
    char second_[250] = {};
};

TEST_F(Adapters, TwoAdaptersAreListed) {
    int32_t count = 0;
    ASSERT_EQ(BusGetAdapterCount(&count, message_), 0);
    ASSERT_EQ(count, 2);
    std::string identifiers[2];
    for (int32_t i = 0; i < count; ++i) {
        ASSERT_EQ(BusGetAdapterInfo(i, first_, second_, message_), 0);
        identifiers[i] = first_;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(identifiers[i].rfind("\\Device\\LBF_{", 0), 0u) << first_;
        EXPECT_NE(std::strlen(second_), 0u);
    }
    EXPECT_NE(identifiers[0], identifiers[1]);
}

TEST_F(Adapters, InfoPastTheListFailsWithAMessage) {
    // With two adapters the valid indexes are 0 and 1, so these are the nearest ones on either
    // side. The message is emptied in each pass, so text left by the one before cannot satisfy the
    // check.
    for (int32_t index : {2, -1}) {
        message_[0] = '\0';
        EXPECT_NE(BusGetAdapterInfo(index, first_, second_, message_), 0);
        EXPECT_NE(std::strlen(message_), 0u);
    }
    // Index 0 is valid, which leaves the null pointer as the only cause of failure.
    EXPECT_NE(BusGetAdapterInfo(0, nullptr, second_, message_), 0);
    EXPECT_NE(BusGetAdapterInfo(0, first_, second_, nullptr), 0);
}

TEST_F(Adapters, SelectingTakesOnlyAListedIdentifier) {
    ASSERT_NE(open(slaveToml("X", "K5")), 0u);
    ASSERT_EQ(BusGetAdapterInfo(1, first_, second_, message_), 0);
    EXPECT_EQ(BusSelectAdapter(first_, handle_), 0);
    // The description does not stand in for the identifier, even for a listed adapter.
    EXPECT_NE(BusSelectAdapter(second_, handle_), 0);
    EXPECT_NE(BusSelectAdapter("\\Device\\LBF_{none}", handle_), 0);
    EXPECT_NE(BusSelectAdapter(first_, handle_ + 1), 0);
    // The identifier is read up to its terminator or 250 bytes, never further.
    char unterminated[250];
    std::memset(unterminated, 'A', sizeof unterminated);
    EXPECT_NE(BusSelectAdapter(unterminated, handle_), 0);
}

TEST_F(Adapters, ReportedCountCanBeSetIncludingNegative) {
    int32_t count = 0;
    // The count call itself succeeds with result 0 even when it reports -3, so a caller has to
    // check the number as well as the result.
    for (int32_t reported : {-3, 0, 3}) {
        velasim_set_adapter_count(reported);
        ASSERT_EQ(BusGetAdapterCount(&count, message_), 0);
        EXPECT_EQ(count, reported);
    }
    // With 3 reported, the third description still fails.
    EXPECT_EQ(BusGetAdapterInfo(1, first_, second_, message_), 0);
    // The control changes the reported count and not the list: index 1 still answers, index 2 has
    // nothing behind it.
    EXPECT_NE(BusGetAdapterInfo(2, first_, second_, message_), 0);
    velasim_reset_adapters();
    ASSERT_EQ(BusGetAdapterCount(&count, message_), 0);
    EXPECT_EQ(count, 2);
}

TEST_F(Adapters, ListingCanBeMadeToFail) {
    int32_t count = 7;
    // The 1 makes a single call fail. The 7 in count must survive that call, and the next call
    // succeeds without any clearing.
    ASSERT_EQ(velasim_fail_operation("BusGetAdapterCount", 1), 0);
    EXPECT_NE(BusGetAdapterCount(&count, message_), 0);
    EXPECT_EQ(count, 7);
    EXPECT_NE(std::strlen(message_), 0u);
    EXPECT_EQ(BusGetAdapterCount(&count, message_), 0);
    // With -1 the failure does not wear off: both calls below fail, until velasim_clear_failures.
    ASSERT_EQ(velasim_fail_operation("BusGetAdapterInfo", -1), 0);
    EXPECT_NE(BusGetAdapterInfo(0, first_, second_, message_), 0);
    EXPECT_NE(BusGetAdapterInfo(0, first_, second_, message_), 0);
    velasim_clear_failures();
    EXPECT_EQ(BusGetAdapterInfo(0, first_, second_, message_), 0);
}

TEST_F(Adapters, CallsAreRecorded) {
    vela::testing::CallRecorder recorder;
    int32_t count = 0;
    BusGetAdapterCount(&count, message_);
    BusGetAdapterInfo(0, first_, second_, message_);
    const auto calls = recorder.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, "BusGetAdapterCount");
    EXPECT_EQ(calls[0].value, 2.0);
    // A call that addresses no slave is recorded with slave -1.
    EXPECT_EQ(calls[0].slave, -1);
    EXPECT_EQ(calls[1].name, first_);
    EXPECT_EQ(calls[1].text, second_);
}

}  // namespace
}  // namespace vela::simtest
