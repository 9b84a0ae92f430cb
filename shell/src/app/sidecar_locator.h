#pragma once

// Where the service lives on disk and how to run it: the packaged executables beside
// the shell, or the development layout's script under the first interpreter that works.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::shell {

// Removes the extended-length path prefix "\\?\" from a text longer than the prefix.
std::string strip_verbatim_prefix(std::string_view path);

// The packaged executables, in the order they are tried.
std::array<std::string, 2> packaged_candidates(std::string_view sidecar_dir);

// The first candidate with any entry at its path (a folder counts as found).
std::optional<std::string> find_packaged(std::string_view sidecar_dir);

struct Interpreter {
    std::string program;
    std::vector<std::string> leading_args;
};

// The development layout's interpreter commands, in the order they are tried.
std::vector<Interpreter> interpreter_table();

// Runs a program with arguments to its end and answers its exit code, if it ran.
using ProbeRunner =
    std::function<std::optional<int>(const std::string&, const std::vector<std::string>&)>;

// The first interpreter whose "--version" probe ends with exit code 0.
std::optional<Interpreter> choose_interpreter(const ProbeRunner& run);

}  // namespace lumora::shell
