#include "exec/own_stack.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace basalt {
namespace {

// Uses about `levels` KiB of stack; the volatile buffer keeps every frame.
size_t descend(size_t levels)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(levels);
    if (levels == 0)
        return 0;
    return descend(levels - 1) + static_cast<unsigned char>(frame[0]) % 2;
}

struct Probe {
    StackRange during;
    const char* local = nullptr;
    StackRange nested_during;
    StackRange after_nested;
    size_t deep = 0;
    std::string caught;
};

TEST(OwnStack, RunsOnTheNewStackAndUnwindsThere)
{
    EXPECT_EQ(own_stack().low, nullptr);
    Probe probe;
    constexpr size_t kSize = size_t(64) << 20;
    ASSERT_TRUE(run_on_own_stack(
        kSize,
        [](void* argument) {
            auto& p = *static_cast<Probe*>(argument);
            char local;
            p.during = own_stack();
            p.local = &local;
            // Far more than the 8 MiB a first thread usually gets.
            p.deep = descend(16 * 1024);
            try {
                throw std::runtime_error("thrown on the new stack");
            } catch (const std::exception& error) {
                p.caught = error.what();
            }
            run_on_own_stack(
                size_t(1) << 20, [](void* inner) { static_cast<Probe*>(inner)->nested_during = own_stack(); },
                argument);
            p.after_nested = own_stack();
        },
        &probe));
    EXPECT_EQ(probe.during.size, kSize);
    ASSERT_NE(probe.during.low, nullptr);
    EXPECT_GE(probe.local, probe.during.low);
    EXPECT_LT(probe.local, probe.during.low + probe.during.size);
    EXPECT_EQ(probe.caught, "thrown on the new stack");
    EXPECT_LE(probe.deep, size_t(16 * 1024));
    // A nested stack is reported while it runs, the outer one again after it.
    EXPECT_EQ(probe.nested_during.size, size_t(1) << 20);
    EXPECT_EQ(probe.after_nested.low, probe.during.low);
    EXPECT_EQ(own_stack().low, nullptr);
}

}
}
