/*
 * Turns the command line into a Config, or into an ExitRequest carrying the exit code and text,
 * and picks the first admin password. Parsing only collects and checks values; the password file
 * is read later, when initial_admin_password() is given the finished Config.
 */
#include "Config.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <sstream>

namespace gantt {

std::variant<Config, ExitRequest> parse_command_line(int argc, const char* const* argv) {
    Config config;
    std::string data_dir;
    std::string admin_password;

    CLI::App app{"gantt-sidecar: Lumora Gantt 的本地数据服务（仅监听 127.0.0.1）"};
    app.add_option("--port", config.port, "监听端口（0 表示任选空闲端口）")
        ->check(CLI::Range(0, 65535));
    app.add_option("--data-dir", data_dir, "数据文件夹（不存在时创建）")->required();
    app.add_flag("--no-heartbeat-exit", config.exit_with_parent,
                 "不等客户端的心跳，由启动它的程序管理寿命：该程序结束时服务随之退出");
    // Each use takes one value, so a second origin needs the option again.
    app.add_option("--allow-origin", config.allowed_origins,
                   "另外允许跨域访问的来源，可重复（app://localhost 总是允许）")
        ->take_all()
        ->allow_extra_args(false);
    app.add_option(
        "--admin-password", admin_password,
        "首次启动时 admin 账号的初始密码（也可写在数据文件夹的 initial-password 文件中）");

    // CallForHelp derives from ParseError, so it must be caught first; otherwise --help would end
    // with code 2 instead of 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return ExitRequest{0, app.help()};
    } catch (const CLI::ParseError& error) {
        return ExitRequest{
            2, std::string("gantt-sidecar: ") + error.what() + "\n使用 --help 查看用法"};
    }
    // required() demands the option, not a non-empty value.
    if (data_dir.empty()) return ExitRequest{2, "gantt-sidecar: --data-dir 不能为空"};
    config.data_dir = data_dir;
    for (auto& origin : config.allowed_origins) {
        while (!origin.empty() && origin.back() == '/') origin.pop_back();
    }
    // count() tells an option left out from one given an empty value.
    if (app.count("--admin-password") > 0) {
        if (admin_password.empty()) {
            return ExitRequest{2, "gantt-sidecar: --admin-password 不能为空"};
        }
        config.admin_password = admin_password;
    }
    return config;
}

std::string initial_admin_password(const Config& config) {
    if (config.admin_password) return *config.admin_password;
    std::ifstream file(config.data_dir / Config::kPasswordFileName);
    std::string line;
    if (file && std::getline(file, line)) {
        // getline() drops the \n but leaves the \r of a CRLF file, which would otherwise become
        // part of the password.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) return line;
    }
    return Config::kDefaultAdminPassword;
}

}  // namespace gantt
