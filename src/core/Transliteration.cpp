#include "Transliteration.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace vantrel {

namespace Transliteration {
namespace {

// Built once, on the first text that needs it (a few milliseconds). ICU's
// script-to-Latin transliterator keeps caches of its own, so one call at a
// time goes through it.
struct Shared {
    Shared() {
        UErrorCode status = U_ZERO_ERROR;
        toLatin.reset(icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) toLatin.reset();
    }
    std::mutex mutex;
    std::unique_ptr<icu::Transliterator> toLatin;
};

Shared& shared() {
    static Shared instance;
    return instance;
}

}  // namespace

std::string toAscii(std::string_view text) {
    icu::UnicodeString converted = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    Shared& s = shared();
    if (s.toLatin) {
        const std::lock_guard lock(s.mutex);
        s.toLatin->transliterate(converted);
    }
    std::string utf8;
    converted.toUTF8String(utf8);
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8)
        if (static_cast<unsigned char>(c) < 0x80) out += c;
    return out;
}

std::string characterName(std::uint32_t codePoint) {
    char name[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = u_charName(UChar32(codePoint), U_UNICODE_CHAR_NAME, name, sizeof name, &status);
    if (U_FAILURE(status) || length <= 0) return {};
    std::string out(name, std::size_t(length));
    for (char& c : out) c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c == '-' ? ' ' : c;
    return out;
}

}  // namespace Transliteration

}  // namespace vantrel
