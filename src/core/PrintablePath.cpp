/*
 * Walks a path one UTF-8 sequence at a time and copies each sequence through, or spells its bytes
 * as \xHH when it is a control character or does not decode.
 */
#include "PrintablePath.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <cstdio>

namespace vantrel {

namespace {

bool isControl(UChar32 c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

void appendEscaped(std::string& out, std::string_view bytes) {
    for (const char byte : bytes) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(static_cast<unsigned char>(byte)));
        out += escaped;
    }
}

}  // namespace

std::string printablePath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(path.data());
    const auto length = std::int32_t(path.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        const std::string_view sequence = path.substr(std::size_t(start), std::size_t(i - start));
        // U8_NEXT leaves c negative on ill-formed bytes. A C1 character is escaped byte by byte:
        // U+0085 comes out as \xC2\x85.
        if (c < 0 || isControl(c))
            appendEscaped(out, sequence);
        else
            out += sequence;
    }
    return out;
}

}  // namespace vantrel
