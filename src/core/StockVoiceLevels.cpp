/*
 * Holds loudness measurements for the stock voices as a constant table and finds the entry that
 * belongs to a given set of synthesiser parameters. Each row pairs a voice name with six
 * durations, the peak reached by each, a growth factor and a limit gain. Within a row each
 * duration is twice the one before: CLASSIC runs from about 0.38 to 12.19 seconds. The numbers are
 * hexadecimal floating point, which writes a double exactly, so no decimal rounding creeps in. The
 * parameters themselves are not kept here: a lookup fetches them by name from the presets and
 * compares, so a row's name has to match a preset's for the row to be found.
 */
#include "StockVoiceLevels.h"

#include <array>
#include <string>

#include "Presets.h"

namespace vantrel {

namespace StockVoiceLevels {

namespace {

// seconds, peaks, growth, limit gain: exact values, as measured.
// clang-format off
constexpr std::array<Row, 12> table{{
    {"CLASSIC", {{0x1.86009a8d510f9p-2, 0x1.86009a8d510f9p-1, 0x1.86009a8d510f9p+0, 0x1.86009a8d510f9p+1, 0x1.86009a8d510f9p+2, 0x1.86009a8d510f9p+3}, {0x1.8e292b3928f0ep+0, 0x1.e10453a38df41p+0, 0x1.068188b989ed9p+1, 0x1.0d7dac9a06d9cp+1, 0x1.14c2f74bba5c9p+1, 0x1.156d855600619p+1}, 0x1.03be10027476dp+0, 0x1.e49d0aa29190cp-1}},
    {"DEEP THOUGHT", {{0x1.ba09cc7f86244p-2, 0x1.ba09cc7f86244p-1, 0x1.ba09cc7f86244p+0, 0x1.ba09cc7f86244p+1, 0x1.ba09cc7f86244p+2, 0x1.ba09cc7f86244p+3}, {0x1.7014fd7876d21p+0, 0x1.a72a3c928aec7p+0, 0x1.f3a8748d77108p+0, 0x1.f5285924c6ca9p+0, 0x1.079e4a357f1f9p+1, 0x1.0a5894cd91125p+1}, 0x1.051eb851eb852p+0, 0x1.b74ec2341af24p-1}},
    {"SPRITE", {{0x1.54de727970bbap-2, 0x1.54de727970bbap-1, 0x1.54de727970bbap+0, 0x1.54de727970bbap+1, 0x1.54de727970bbap+2, 0x1.54de727970bbap+3}, {0x1.b5276022de55ap+0, 0x1.114dee5ce2246p+1, 0x1.2a265a6fc8b5p+1, 0x1.421140bd7f55ep+1, 0x1.458bf2e5d0385p+1, 0x1.6057f690d0633p+1}, 0x1.051eb851eb852p+0, 0x1.f690b82678483p-1}},
    {"MODULATED", {{0x1.86009a8d510f9p-2, 0x1.86009a8d510f9p-1, 0x1.86009a8d510f9p+0, 0x1.86009a8d510f9p+1, 0x1.86009a8d510f9p+2, 0x1.86009a8d510f9p+3}, {0x1.9a876d2e88e36p+0, 0x1.f89503aab8713p+0, 0x1.1dfe9b92fe975p+1, 0x1.25b145b9d4f7ep+1, 0x1.323d0ba04959p+1, 0x1.323d0ba04959p+1}, 0x1.051eb851eb852p+0, 0x1.796f4aee2d85cp-1}},
    {"TRANSFORMER", {{0x1.9589589589589p-2, 0x1.9589589589589p-1, 0x1.9589589589589p+0, 0x1.9589589589589p+1, 0x1.9589589589589p+2, 0x1.9589589589589p+3}, {0x1.6b21486c1d62dp+0, 0x1.ba116c629d7ap+0, 0x1.03645744ab92bp+1, 0x1.0521b3e98933fp+1, 0x1.1185a12d9292dp+1, 0x1.1185a12d9292dp+1}, 0x1.0600c7493bdbfp+0, 0x1.78cf5676ab3ddp-1}},
    {"INVADER", {{0x1.77f44c118de5bp-2, 0x1.77f44c118de5bp-1, 0x1.77f44c118de5bp+0, 0x1.77f44c118de5bp+1, 0x1.77f44c118de5bp+2, 0x1.77f44c118de5bp+3}, {0x1.728b51c99500ap+0, 0x1.e2af91065a603p+0, 0x1.f8f8825e7b109p+0, 0x1.0129623ed3e7p+1, 0x1.035c4aa19c14bp+1, 0x1.035c4aa19c14bp+1}, 0x1.0117960b77e44p+0, 0x1.7e49a48ed8ce9p-1}},
    {"ORACLE", {{0x1.c6bd55e3ff2ap-2, 0x1.c6bd55e3ff2ap-1, 0x1.c6bd55e3ff2ap+0, 0x1.c6bd55e3ff2ap+1, 0x1.c6bd55e3ff2ap+2, 0x1.c6bd55e3ff2ap+3}, {0x1.065ac62d30732p+0, 0x1.2cf5ed6b5d307p+0, 0x1.5bfab8a17cee5p+0, 0x1.60a685140243cp+0, 0x1.7aaa1c2bfd1afp+0, 0x1.7aaa1c2bfd1afp+0}, 0x1.051eb851eb852p+0, 0x1.f0950b59059a4p-1}},
    {"MICRO", {{0x1.41f1d5f8cd43bp-2, 0x1.41f1d5f8cd43bp-1, 0x1.41f1d5f8cd43bp+0, 0x1.41f1d5f8cd43bp+1, 0x1.41f1d5f8cd43bp+2, 0x1.41f1d5f8cd43bp+3}, {0x1.ab27caf551a9ep+0, 0x1.e6e0cd77febc3p+0, 0x1.3d9b291889c7ap+1, 0x1.5795cf34cbc2fp+1, 0x1.644a1e037f872p+1, 0x1.7d18779567726p+1}, 0x1.051eb851eb852p+0, 0x1.ec37ec424d3ap-1}},
    {"HARMONIZER", {{0x1.9fa31ec43567fp-2, 0x1.9fa31ec43567fp-1, 0x1.9fa31ec43567fp+0, 0x1.9fa31ec43567fp+1, 0x1.9fa31ec43567fp+2, 0x1.9fa31ec43567fp+3}, {0x1.f9e084cb47793p+0, 0x1.2d135c9f9f585p+1, 0x1.786e378bfcf55p+1, 0x1.828872dc1da2fp+1, 0x1.b5ae0709ab2b7p+1, 0x1.bd25cb609c1b7p+1}, 0x1.0cccccccccccdp+0, 0x1.bb334e6808d7ep-1}},
    {"CHOIR", {{0x1.cfb9c8695362p-2, 0x1.cfb9c8695362p-1, 0x1.cfb9c8695362p+0, 0x1.cfb9c8695362p+1, 0x1.cfb9c8695362p+2, 0x1.cfb9c8695362p+3}, {0x1.11d6d195120abp+1, 0x1.3d7400741b986p+1, 0x1.463c46135dcf8p+1, 0x1.963a3c4776c67p+1, 0x1.c24f34d5b69efp+1, 0x1.c24f34d5b69efp+1}, 0x1.0cccccccccccdp+0, 0x1.f40af24f367c6p-1}},
    {"WHISPER", {{0x1.a6c405d9f7391p-2, 0x1.a6c405d9f7391p-1, 0x1.a6c405d9f7391p+0, 0x1.a6c405d9f7391p+1, 0x1.a6c405d9f7391p+2, 0x1.a6c405d9f7391p+3}, {0x1.41e6da44e1757p-2, 0x1.57509ac8df229p-2, 0x1.641b4883807fcp-2, 0x1.641b4883807fcp-2, 0x1.2b80d4e2f66d5p-1, 0x1.2b80d4e2f66d5p-1}, 0x1.051eb851eb852p+0, 0x1p+0}},
    {"DRONE", {{0x1.0231bcb564effp-1, 0x1.0231bcb564effp+0, 0x1.0231bcb564effp+1, 0x1.0231bcb564effp+2, 0x1.0231bcb564effp+3, 0x1.0231bcb564effp+4}, {0x1.46cb52c48cd2ap+0, 0x1.6aed9a4d54148p+0, 0x1.92a1939b2dca8p+0, 0x1.b34ba392f0eaap+0, 0x1.d63cc924117dp+0, 0x1.d63cc924117dp+0}, 0x1.051eb851eb852p+0, 0x1.88ecf08e8058ap-1}},
}};
// clang-format on

}  // namespace

// A view of the table itself, not a copy; the table has static storage, so the view stays valid
// for the whole run.
std::span<const Row> rows() { return table; }

// Matches by parameter values, not by a name the caller gives. The result points into the constant
// table: it never expires and must not be freed.
const Synth::VoiceLevel* of(const SynthParams& params) {
    // The row is taken by reference because its address is handed out below; a copy would be gone
    // once the function returns.
    for (const Row& row : table) {
        // The conversion to std::string is spelled out because a string_view does not convert
        // implicitly.
        const SynthParams* stock = Presets::findStock(std::string(row.voice));
        // A name without a preset gives null and its row is passed over. With SPRITE's parameters,
        // CLASSIC and DEEP THOUGHT are compared first and the third row's level is returned;
        // should two presets compare equal, the earlier row wins.
        if (stock && *stock == params) return &row.level;
    }
    // Parameters equal to no listed preset end here, so callers must test for null before using
    // the level.
    return nullptr;
}

}  // namespace StockVoiceLevels

}  // namespace vantrel
