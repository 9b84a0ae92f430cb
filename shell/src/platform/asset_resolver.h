#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/embedded_file.h"

namespace lumora::platform {

// Maps a request path of the interface's origin onto the embedded files. A path that
// names no file falls back to the path plus ".html", then the path plus "/index.html",
// then the start page, so routes of the single-page interface load "index.html".
class AssetResolver {
public:
    explicit AssetResolver(std::span<const EmbeddedFile> files) : files_(files) {}

    struct Match {
        const EmbeddedFile* file = nullptr;  // null only when not even the start page exists
        bool exact = false;                  // false when a fallback answered
    };
    Match resolve(std::string_view url_path) const;

private:
    const EmbeddedFile* find(std::string_view path) const;
    std::span<const EmbeddedFile> files_;
};

// Drops query and fragment, percent-decodes, and resolves "." and ".." lexically into a
// path relative to the root ("" for the root). Answers false when ".." would climb above it.
bool normalize_url_path(std::string_view url_path, std::string& out);

std::string_view content_type_for(std::string_view path);

}  // namespace lumora::platform
