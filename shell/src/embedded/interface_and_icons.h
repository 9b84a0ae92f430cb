#pragma once

#include <span>

#include "platform/embedded_file.h"

namespace lumora::embedded {

// Every file of the interface's build output, compiled in at build time.
std::span<const platform::EmbeddedFile> interface_files();

// The window icons, PNG.
std::span<const platform::EmbeddedFile> icon_files();

}  // namespace lumora::embedded
