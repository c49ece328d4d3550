// A server's multistatus answer, read with libxml2: any bytes at all.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "carddav/multistatus.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)kinloom::carddav::parse_multistatus(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
