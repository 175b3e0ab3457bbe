// The memory range checks against this process's mappings, on pages whose
// permissions the test sets itself.
#include "values/memory_check.hpp"
#include "values/runtime_error.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

namespace basalt {
namespace {

// Four adjacent pages let the test's ranges cross both a permission boundary and a mapping
// boundary.
TEST(MemoryCheck, FollowsPagePermissions)
{
    const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // Four pages: read-write, read-only, read-write, then unmapped.
    void* block = ::mmap(nullptr, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    // The second page becomes read-only and the fourth is unmapped, leaving a hole right after the
    // third.
    ASSERT_EQ(::mprotect(static_cast<char*>(block) + page, page, PROT_READ), 0);
    ASSERT_EQ(::munmap(static_cast<char*>(block) + 3 * page, page), 0);
    const uint64_t base = reinterpret_cast<uintptr_t>(block);

    struct Case {
        uint64_t offset, length;
        MemoryAccess access;
        bool usable;
    };
    const Case cases[] = {
        {0, page, MemoryAccess::Write, true},
        {0, page + 1, MemoryAccess::Write, false},     // runs into the read-only page
        {0, 3 * page, MemoryAccess::Read, true},       // readable across three mappings
        {page, page, MemoryAccess::Read, true},
        {page, 1, MemoryAccess::Write, false},
        {2 * page, page, MemoryAccess::Write, true},
        {2 * page, page + 1, MemoryAccess::Read, false}, // runs off into the hole
        {3 * page, 1, MemoryAccess::Read, false},
        {3 * page, 0, MemoryAccess::Write, true},      // nothing to touch
    };
    // Reads may span pages of different protection, as across the first three. A write that
    // touches the read-only page is refused, and so is any access that reaches the hole. A zero
    // length is usable even at the hole.
    for (const Case& c : cases)
        EXPECT_EQ(memory_range_usable(base + c.offset, c.length, c.access), c.usable)
            << "offset " << c.offset << " length " << c.length;

    EXPECT_FALSE(memory_range_usable(0, 1, MemoryAccess::Read));
    EXPECT_FALSE(memory_range_usable(~uint64_t(0) - 1, 8, MemoryAccess::Read)); // wraps round
    // Throws a RuntimeError where memory_range_usable reports false; here the range is a write on
    // the read-only page.
    EXPECT_THROW(require_memory_range(base + page, 4, MemoryAccess::Write, "FillMemory"), RuntimeError);
    ::munmap(block, 3 * page);
}

// Fractions are cut off, so 4096.9 gives 4096. Addresses past 32 bits, such as 2^47, are accepted,
// while negative or NaN values throw. Lengths allow zero but not negative values.
TEST(MemoryCheck, AddressesAndLengthsFromNumbers)
{
    EXPECT_EQ(address_from_number(4096.9, "x"), 4096u);
    EXPECT_EQ(address_from_number(140737488355328.0, "x"), 140737488355328u);
    EXPECT_THROW(address_from_number(-1, "x"), RuntimeError);
    EXPECT_THROW(address_from_number(0.0 / 0.0, "x"), RuntimeError);
    EXPECT_EQ(length_from_number(0, "x"), 0u);
    EXPECT_THROW(length_from_number(-3, "x"), RuntimeError);
}

}
}
