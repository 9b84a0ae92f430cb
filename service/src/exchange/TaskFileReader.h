#pragma once

#include <string_view>

#include "ExchangeTask.h"
#include "ZipArchive.h"

namespace gantt::exchange {

// An uploaded task file of any accepted kind (XLSX, CSV, JSON backup), read
// and validated in full. Throws ExchangeError; nothing here touches storage.
class TaskFileReader {
public:
    explicit TaskFileReader(ZipLimits limits = {}) : limits_(limits) {}

    ExchangeBundle read(std::string_view bytes) const;

private:
    ZipLimits limits_;
};

}  // namespace gantt::exchange
