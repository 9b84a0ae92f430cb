/*
 * Counts every byte except continuation bytes (10xxxxxx), so C3 A9 counts once.
 */
#include "util/Validation.h"

namespace gantt {

std::size_t utf8_length(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++count;
    }
    return count;
}

}  // namespace gantt
