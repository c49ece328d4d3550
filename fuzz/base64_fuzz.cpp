// The strict Base64 decoder: any text either decodes to bytes that encode back
// to the same text, or is refused with a description; any bytes survive a
// round trip through both forms.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "vault/base64.hpp"

namespace {

namespace b64 = kinloom::vault::base64;

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "base64 fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string padded = b64::encode_padded(bytes);
    check(padded.size() == (size + 2) / 3 * 4, "padded length");
    const auto back = b64::decode_padded(padded);
    check(back && std::equal(back->begin(), back->end(), bytes.begin(), bytes.end()), "padded round trip");

    const std::string unpadded = b64::encode_unpadded(bytes);
    check(unpadded.size() == (size * 4 + 2) / 3, "unpadded length");
    check(std::string_view(padded).starts_with(unpadded), "unpadded is padded without \"=\"");
    const auto back_unpadded = b64::decode_unpadded(unpadded);
    check(back_unpadded && std::equal(back_unpadded->begin(), back_unpadded->end(), bytes.begin(), bytes.end()),
          "unpadded round trip");

    // One text per byte string: whatever decodes must be that string's encoding.
    if (auto decoded = b64::decode_padded(text))
        check(b64::encode_padded(*decoded) == text, "padded decode is not canonical");
    else
        check(!decoded.error().empty(), "padded error without description");
    if (auto decoded = b64::decode_unpadded(text))
        check(b64::encode_unpadded(*decoded) == text, "unpadded decode is not canonical");
    else
        check(!decoded.error().empty(), "unpadded error without description");
    return 0;
}
