// Fuzzes the listing: any byte string that the disassembler lists must
// assemble back to the identical bytes.
#include "tools/assembler.hpp"
#include "tools/disassembler.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> payload(data, data + size);
    const std::string listing = basalt::disassemble(payload);
    if (basalt::assemble(listing, ".") != payload)
        std::abort();
    return 0;
}
