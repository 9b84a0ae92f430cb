/*
 * Works on UTF-8 byte by byte. is_valid_utf8() is the strict check; the other functions accept
 * malformed input and step over a bad byte as one character, so their loops keep moving and end.
 * They share sequence_length() to find where characters begin.
 */
#include "Utf8.h"

namespace gantt::exchange {
namespace {

// Length of the sequence a lead byte starts, 0 when it cannot start one.
int sequence_length(unsigned char lead) {
    // C0, C1 and bytes above F4 fall through to 0: they could only start overlong forms or values
    // past U+10FFFF. Continuation bytes, 80 to BF, do too.
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int len = sequence_length(lead);
        // Also rejects a sequence cut off by the end, which keeps the reads below within the text.
        if (len == 0 || i + len > text.size()) return false;
        for (int k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        // These lead bytes allow only part of the continuation range in second place.
        if (len >= 3) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            if (lead == 0xE0 && second < 0xA0) return false;  // overlong
            if (lead == 0xED && second > 0x9F) return false;  // surrogate
            if (lead == 0xF0 && second < 0x90) return false;  // overlong
            if (lead == 0xF4 && second > 0x8F) return false;  // beyond U+10FFFF
        }
        i += len;
    }
    return true;
}

size_t display_width(std::string_view utf8) {
    size_t width = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int len = sequence_length(lead);
        // Width is judged by byte length alone: "任务A" measures 2 + 2 + 1 = 5, and any other
        // character of three or more bytes also counts as two.
        width += len >= 3 ? 2 : 1;
        i += len == 0 ? 1 : len;
    }
    return width;
}

std::string truncate_code_points(std::string_view utf8, size_t max_chars) {
    size_t i = 0;
    for (size_t count = 0; i < utf8.size() && count < max_chars; ++count) {
        const int len = sequence_length(static_cast<unsigned char>(utf8[i]));
        i += len == 0 ? 1 : len;
    }
    // A sequence cut off at the end can push i past the size, hence the clamp.
    return std::string(utf8.substr(0, std::min(i, utf8.size())));
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view text) {
    // ASCII white space, the no-break space and the ideographic space.
    static constexpr std::string_view kWide[] = {"\xC2\xA0", "\xE3\x80\x80"};
    auto strip_front = [&]() {
        if (!text.empty() &&
            std::string_view(" \t\r\n\v\f").find(text.front()) != std::string_view::npos) {
            text.remove_prefix(1);
            return true;
        }
        for (auto w : kWide) {
            if (text.substr(0, w.size()) == w) {
                text.remove_prefix(w.size());
                return true;
            }
        }
        return false;
    };
    auto strip_back = [&]() {
        if (!text.empty() &&
            std::string_view(" \t\r\n\v\f").find(text.back()) != std::string_view::npos) {
            text.remove_suffix(1);
            return true;
        }
        // C2 and E3 are lead bytes, so in valid UTF-8 a match here is a whole character and never
        // the tail of another.
        for (auto w : kWide) {
            if (text.size() >= w.size() && text.substr(text.size() - w.size()) == w) {
                text.remove_suffix(w.size());
                return true;
            }
        }
        return false;
    };
    // One character goes per call, so mixed runs of narrow and wide spaces are removed in any
    // order.
    while (strip_front()) {
    }
    while (strip_back()) {
    }
    return text;
}

}  // namespace gantt::exchange
