/*
 * Pins down the text form of a task link: a number, then optionally a two-letter type and a signed
 * lag. Each accepted text is parsed, its link is formatted, and the shortest form is parsed again,
 * so reading and writing have to agree.
 */
#include <gtest/gtest.h>

#include "schedule/Link.h"

namespace gantt::schedule {
namespace {

TEST(LinkTextTest, ReadsAndWritesTheCellForm) {
    struct Case {
        const char* text;
        LinkText link;
        const char* written;  // the shortest form
    };
    for (const Case& c :
         std::initializer_list<Case>{{"3", {3, LinkType::FS, 0}, "3"},
                                     {"3FS+2", {3, LinkType::FS, 2}, "3FS+2"},
                                     {"5SS-1", {5, LinkType::SS, -1}, "5SS-1"},
                                     {"4FF", {4, LinkType::FF, 0}, "4FF"},
                                     {"12sf+0", {12, LinkType::SF, 0}, "12SF"},
                                     {"3FS+0", {3, LinkType::FS, 0}, "3"},
                                     {" 7 ss - 3 ", {7, LinkType::SS, -3}, "7SS-3"},
                                     {"2FS-9999", {2, LinkType::FS, -9999}, "2FS-9999"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_link_text(c.text), c.link);
        EXPECT_EQ(format_link_text(c.link), c.written);
        EXPECT_EQ(parse_link_text(c.written), c.link);
    }
    // A lag needs both a type and a sign, so "3+2" and "3FS2" are refused. The lag -9999 passes
    // above, while +10000 is already too long.
    for (const char* bad : {"", "FS", "0", "-3", "3+2", "3XY", "3FS2", "3FS+", "3FS+10000",
                            "3FS+2d", "3,4", "3FSS", "1234567890123456"}) {
        EXPECT_EQ(parse_link_text(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace gantt::schedule
