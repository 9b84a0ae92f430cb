/*
 * Turns a request path into one of the embedded files and names its content type. A path is cut at
 * the query, decoded and normalised, then looked up as it stands and through a chain of fallbacks
 * that ends at the start page. The matches point into the span given to the resolver, so that data
 * must outlive them.
 */
#include "platform/asset_resolver.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

namespace lumora::platform {
namespace {

constexpr std::string_view kStartPage = "index.html";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Malformed escapes are kept literally instead of failing: "%zz" and a trailing "%4" come out
// unchanged. "%2F" gives 2 * 16 + 15 = 47, a slash.
std::string percent_decode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = hex_value(in[i + 1]), lo = hex_value(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return out;
}

}  // namespace

// Decoding comes before splitting, so "%2e%2e" counts as ".." and "%2F" separates segments. The
// query is cut earlier still, so an encoded "%3F" stays part of the name. "/a/./b/../c%20d?x=1"
// becomes "a/c d". On failure `out` is left untouched.
bool normalize_url_path(std::string_view url_path, std::string& out) {
    const std::string decoded = percent_decode(url_path.substr(0, url_path.find_first_of("?#")));
    std::vector<std::string_view> segments;
    std::string_view rest = decoded;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            if (segments.empty()) return false;
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    out.clear();
    for (const auto& segment : segments) {
        if (!out.empty()) out.push_back('/');
        out.append(segment);
    }
    return true;
}

const EmbeddedFile* AssetResolver::find(std::string_view path) const {
    const auto it = std::find_if(files_.begin(), files_.end(),
                                 [&](const EmbeddedFile& f) { return f.path == path; });
    return it == files_.end() ? nullptr : &*it;
}

// "help" is tried as "help", "help.html" and "help/index.html". A path that climbs above the root
// skips these lookups and gets the start page, marked as not exact.
AssetResolver::Match AssetResolver::resolve(std::string_view url_path) const {
    std::string path;
    if (normalize_url_path(url_path, path)) {
        if (path.empty()) return {find(kStartPage), true};
        if (const auto* f = find(path)) return {f, true};
        if (const auto* f = find(path + ".html")) return {f, false};
        if (const auto* f = find(path + "/index.html")) return {f, false};
    }
    return {find(kStartPage), false};
}

std::string_view content_type_for(std::string_view path) {
    // The array size must match the number of rows: spare entries would be empty pairs, and a path
    // ending in a dot would match one and get an empty type.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kTypes{{
        {"html", "text/html"},
        {"htm", "text/html"},
        {"js", "text/javascript"},
        {"mjs", "text/javascript"},
        {"css", "text/css"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"eot", "application/vnd.ms-fontobject"},
        {"txt", "text/plain"},
        {"wasm", "application/wasm"},
        {"xml", "application/xml"},
        {"pdf", "application/pdf"},
        {"webmanifest", "application/manifest+json"},
    }};
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: in "v1.2/readme" the dot is at 2 and the
    // slash at 4, so there is no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string ext(path.substr(dot + 1));
    // Taking unsigned char matters, since tolower() is undefined for negative values. "PNG" finds
    // "png".
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kTypes) {
        if (known == ext) return type;
    }
    return "application/octet-stream";
}

}  // namespace lumora::platform
