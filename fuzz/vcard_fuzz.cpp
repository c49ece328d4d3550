// A card from a server is anyone's text: reading it, and writing Kinloom's
// fields back over it, must never go wrong; and for text without control
// characters (which no address book keeps in a name or a note) that is valid
// UTF-8 (other bytes read as U+FFFD), what is written must read back as the
// fields written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "carddav/card_fields.hpp"
#include "carddav/vcard.hpp"
#include "db/statement.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kinloom::carddav;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    bool plain = true;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = data[i];
        if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F || (c == '\\' && i + 1 < size && data[i + 1] < 0x20))
            plain = false;
        // A CR alone ends a line as the reader takes it, but not as a writer would.
        if (c == '\r' && (i + 1 == size || data[i + 1] != '\n')) plain = false;
    }
    if (!kinloom::db::is_valid_utf8(text)) plain = false;
    const CardFields fields = read_card(parse_vcard(text));
    CardFields changed = fields;
    changed.name = fields.name.empty() ? "张三" : fields.name;
    changed.company = "长城; 公司, 研发";
    changed.tags.push_back("新,标签");
    const std::string written = write_card(text, changed, {"uid", "zhang san", "20270105T000000Z"});
    if (plain && !same_fields(read_card(parse_vcard(written)), changed)) std::abort();
    return 0;
}
