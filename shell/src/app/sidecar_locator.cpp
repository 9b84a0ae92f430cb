/*
 * Finds something runnable for the service. A packaged executable is looked for by path alone,
 * while an interpreter has to prove itself by running, through a runner the caller passes in. Both
 * searches keep a fixed order and answer the first hit, or nothing.
 */
#include "app/sidecar_locator.h"

#include <filesystem>
#include <sstream>
#include <system_error>

namespace lumora::shell {
namespace {

constexpr std::string_view kVerbatimPrefix = R"(\\?\)";

#if defined(_WIN32)
constexpr std::string_view kExeSuffix = ".exe";
#else
constexpr std::string_view kExeSuffix = "";
#endif

constexpr std::array<std::string_view, 5> kInterpreterEntries{"py -3.11", "py -3", "python3.11",
                                                              "python3", "python"};

}  // namespace

std::string strip_verbatim_prefix(std::string_view path) {
    // A text that is only the prefix comes back unchanged, so the result is empty only for empty
    // input.
    if (path.size() > kVerbatimPrefix.size() && path.starts_with(kVerbatimPrefix)) {
        return std::string(path.substr(kVerbatimPrefix.size()));
    }
    return std::string(path);
}

std::array<std::string, 2> packaged_candidates(std::string_view sidecar_dir) {
    const std::string dir(sidecar_dir);
    const std::string name = "gantt-sidecar" + std::string(kExeSuffix);
    return {strip_verbatim_prefix(dir + "/" + name), strip_verbatim_prefix(dir + "/dist/" + name)};
}

std::optional<std::string> find_packaged(std::string_view sidecar_dir) {
    for (auto& candidate : packaged_candidates(sidecar_dir)) {
        std::error_code ec;
        // Links are not followed, so a dangling link counts as found; a path that cannot be
        // examined is skipped without throwing.
        const auto status = std::filesystem::symlink_status(candidate, ec);
        if (!ec && std::filesystem::exists(status)) return candidate;
    }
    return std::nullopt;
}

std::vector<Interpreter> interpreter_table() {
    std::vector<Interpreter> table;
    for (std::string_view entry : kInterpreterEntries) {
        std::istringstream words{std::string(entry)};
        Interpreter interpreter;
        // The first word is the program, the rest its arguments: "py -3.11" gives "py" and
        // {"-3.11"}.
        words >> interpreter.program;
        for (std::string word; words >> word;) interpreter.leading_args.push_back(word);
        table.push_back(std::move(interpreter));
    }
    return table;
}

std::optional<Interpreter> choose_interpreter(const ProbeRunner& run) {
    for (auto& interpreter : interpreter_table()) {
        // The probe works on a copy, so "--version" does not end up in the answered interpreter.
        auto args = interpreter.leading_args;
        args.emplace_back("--version");
        if (run(interpreter.program, args) == 0) return interpreter;
    }
    return std::nullopt;
}

}  // namespace lumora::shell
