#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gantt {

// The service's command line.
struct Config {
    static constexpr const char* kDefaultAdminPassword = "tulip586";
    static constexpr const char* kPasswordFileName = "initial-password";

    int port = 8010;
    std::filesystem::path data_dir;
    std::vector<std::string> allowed_origins;
    // --no-heartbeat-exit: the program that started the service manages its life, so
    // the service ends when that program ends.
    bool exit_with_parent = false;
    // Set only when given on the command line; see initial_admin_password().
    std::optional<std::string> admin_password;
};

// What parsing produced: a config to run with, or an exit code with the text
// to print (help on stdout for code 0, an error on stderr otherwise).
struct ExitRequest {
    int code;
    std::string message;
};

std::variant<Config, ExitRequest> parse_command_line(int argc, const char* const* argv);

// The preset account's first password: the command-line option, else the
// first line of `initial-password` in the data folder, else the default.
std::string initial_admin_password(const Config& config);

}  // namespace gantt
