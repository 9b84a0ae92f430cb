/*
 * Checks how request paths map to embedded files and how file names map to content types. A small
 * fixed file set feeds the resolver, and a table of requests states which file each one must serve
 * and whether it counts as an exact match. Separate tests cover a set that has no start page and
 * the content type table.
 */
#include "platform/asset_resolver.h"

#include <gtest/gtest.h>

#include <array>

namespace lumora::platform {
namespace {

// Shared by all entries, as the tests compare paths and never contents.
constexpr std::array<std::byte, 1> kByte{std::byte{1}};
const std::array<EmbeddedFile, 5> kFiles{{
    {"index.html", kByte},
    {"assets/app-1a2b.js", kByte},
    {"about.html", kByte},
    {"docs/index.html", kByte},
    {"fonts/a b.woff2", kByte},
}};

// `exact` is true when the request names the file itself once query, fragment, escapes and dots
// are dealt with. It is false when the file was reached by adding ".html", by a folder's index or
// by falling back to the start page.
struct ResolveCase {
    const char* request;
    const char* served;
    bool exact;
};

class ResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, ServesFileOrFallsBack) {
    const AssetResolver resolver(kFiles);
    const auto match = resolver.resolve(GetParam().request);
    // Stops the test here, because the next lines dereference the file.
    ASSERT_NE(match.file, nullptr);
    EXPECT_EQ(match.file->path, GetParam().served);
    EXPECT_EQ(match.exact, GetParam().exact);
}

// Several rows serve index.html, so the flag carries the difference: "/" is a match, while
// "/assets/..%2F..%2Findex.html" must get there only as a fallback.
INSTANTIATE_TEST_SUITE_P(
    Paths, ResolveTest,
    testing::Values(ResolveCase{"/", "index.html", true},
                    ResolveCase{"/assets/app-1a2b.js", "assets/app-1a2b.js", true},
                    ResolveCase{"/assets/app-1a2b.js?v=3#top", "assets/app-1a2b.js", true},
                    ResolveCase{"/fonts/a%20b.woff2", "fonts/a b.woff2", true},
                    ResolveCase{"/about", "about.html", false},
                    ResolveCase{"/docs", "docs/index.html", false},
                    ResolveCase{"/docs/", "docs/index.html", false},
                    // Routes of the single-page interface load the start page.
                    ResolveCase{"/login.html", "index.html", false},
                    ResolveCase{"/tasks/", "index.html", false},
                    ResolveCase{"/tasks", "index.html", false},
                    ResolveCase{"/assets/missing.js", "index.html", false},
                    // ".." is resolved inside the set and can never climb out of it.
                    ResolveCase{"/docs/../about.html", "about.html", true},
                    ResolveCase{"/../../etc/passwd", "index.html", false},
                    ResolveCase{"/%2e%2e/%2e%2e/etc/passwd", "index.html", false},
                    ResolveCase{"/assets/..%2F..%2Findex.html", "index.html", false}));

// The fallback needs index.html in the set; without it an unknown route yields a null file.
TEST(AssetResolver, AnswersNothingWithoutAStartPage) {
    const std::array<EmbeddedFile, 1> only_script{{{"app.js", kByte}}};
    EXPECT_EQ(AssetResolver(only_script).resolve("/login").file, nullptr);
}

// "a.SVG" shows that case is ignored, and "dir.v2/noext" that a dot in a folder name does not
// start an extension.
TEST(ContentType, FollowsTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"index.html", "text/html"},
        {"assets/app.js", "text/javascript"},
        {"assets/app.mjs", "text/javascript"},
        {"a.css", "text/css"},
        {"a.SVG", "image/svg+xml"},
        {"a.png", "image/png"},
        {"fonts/x.woff2", "font/woff2"},
        {"data.json", "application/json"},
        {"icon.ico", "image/x-icon"},
        {"noext", "application/octet-stream"},
        {"dir.v2/noext", "application/octet-stream"},
        {"a.unknown", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
}  // namespace lumora::platform
