// Reading a fuzzer's bytes as a stream of choices. Every read succeeds: once the
// bytes are used up each read answers 0, so any input is a complete program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vela::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }

    uint8_t byte() { return position_ < size_ ? data_[position_++] : 0; }

    uint32_t word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | byte();
        return value;
    }

    bool flag() { return (byte() & 1) != 0; }

    // One of the values of a table, chosen by the next byte.
    template <typename Value, size_t N>
    Value pick(const Value (&values)[N]) {
        return values[byte() % N];
    }

    // A text of up to maxLength bytes taken from the input itself (any bytes but NUL).
    std::string text(size_t maxLength) {
        const size_t length = byte() % (maxLength + 1);
        std::string result;
        for (size_t i = 0; i < length && !empty(); ++i) {
            const char c = static_cast<char>(byte());
            result.push_back(c == '\0' ? '_' : c);
        }
        return result;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace vela::fuzz
