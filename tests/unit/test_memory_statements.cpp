// Memory copy and fill on real buffers of this process, whose addresses the
// test writes into the program as numbers, and their refusal of memory that is
// read-only or not mapped.
#include "exec/interpreter.hpp"
#include "loader/payload.hpp"
#include "tools/assembler.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace basalt {
namespace {

// Runs the main code of an assembled program; gives the run-time error, if any.
std::string run_program(const std::string& source)
{
    std::vector<uint8_t> payload = assemble(source, std::filesystem::temp_directory_path());
    RuntimeState state;
    const size_t main_start = load_payload(state, std::move(payload));
    Interpreter interpreter(state);
    state.code.seek(main_start);
    try {
        interpreter.run();
    } catch (const RuntimeError& error) {
        return error.what();
    }
    return "";
}

std::string address(const void* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }

TEST(MemoryStatements, CopyAndFillRealBuffers)
{
    char source[8] = "abcdefg";
    char target[8] = "-------";
    EXPECT_EQ(run_program("    copymemory " + address(target + 1) + ", " + address(source) + ", 3\n" +
                          "    fillmemory " + address(target + 5) + ", 0x158, 2\n    end\n"),
              "");
    EXPECT_STREQ(target, "-abc-XX");

    // Overlapping ranges copy as if through a buffer.
    char text[8] = "1234567";
    run_program("    copymemory " + address(text + 2) + ", " + address(text) + ", 4\n    end\n");
    EXPECT_STREQ(text, "1212347");
}

TEST(MemoryStatements, RefuseMemoryThatIsNotWritable)
{
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* block = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    char* bytes = static_cast<char*>(block);
    std::memset(bytes, 'r', page);
    ASSERT_EQ(::mprotect(bytes, page, PROT_READ), 0);

    // Reading from the read-only page is fine, writing to it is not.
    EXPECT_EQ(run_program("    copymemory " + address(bytes + page) + ", " + address(bytes) + ", 16\n    end\n"), "");
    EXPECT_EQ(bytes[page + 15], 'r');
    const std::string cases[] = {
        "    copymemory " + address(bytes) + ", " + address(bytes + page) + ", 1\n",
        "    fillmemory " + address(bytes + page - 1) + ", 0, 2\n",
        "    fillmemory 0, 0, 1\n",
        "    copymemory " + address(bytes + page) + ", 8, 1\n",
    };
    for (const std::string& statement : cases)
        EXPECT_NE(run_program(statement + "    end\n").find("is not"), std::string::npos) << statement;
    EXPECT_NE(run_program("    fillmemory " + address(bytes + page) + ", 0, -1\n    end\n").find("byte count"),
              std::string::npos);
    // Nothing to touch, nothing to check.
    EXPECT_EQ(run_program("    fillmemory 0, 0, 0\n    end\n"), "");
    ::munmap(block, 2 * page);
}

}
}
