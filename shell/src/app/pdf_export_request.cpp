/*
 * Checks the JSON arguments of an export, turns them into a typed request, and picks a file name
 * that is still free. The parser goes from the set of fields to each value and stops at the first
 * refusal, so a request comes back only when every part has passed. It also settles the extension,
 * which the free-name search relies on when it cuts off the last four characters. The disk is not
 * touched here: the caller supplies the test for a taken name.
 */
#include "app/pdf_export_request.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace lumora::shell {
namespace {

using Refusal = std::string;

bool ends_with_pdf(std::string_view name) {
    if (name.size() < 4) return false;
    std::string tail(name.substr(name.size() - 4));
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".pdf";
}

// The name as it will be written, or an empty text when it may not be used.
std::string checked_file_name(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.front() == ' ' || name.back() == ' ') return {};
    for (unsigned char c : name) {
        // Refusing both separators keeps the name inside the target folder. UTF-8 bytes above 0x7f
        // pass.
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return {};
    }
    std::string file(name);
    if (!ends_with_pdf(file)) file += ".pdf";
    // The limit counts the extension: a 177-byte name without one grows to 181 bytes and is
    // refused.
    if (file.size() > kFileNameMaxBytes) return {};
    return file;
}

bool margin_ok(const nlohmann::json& value) {
    return value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() >= 0 &&
           value.get<double>() <= kMarginMaxMm;
}

}  // namespace

std::variant<PdfExportRequest, std::string> parse_pdf_export_request(const nlohmann::json& args) {
    static const std::set<std::string> kFields{"file_name", "paper", "orientation", "margins_mm",
                                               "pages"};
    if (!args.is_object()) return Refusal("参数必须是对象");
    for (const auto& [key, value] : args.items()) {
        if (!kFields.contains(key)) return Refusal("未知参数: " + key);
    }
    // Reading a missing key from a const JSON object is undefined, so presence is settled before
    // any value is read.
    for (const auto& key : kFields) {
        if (!args.contains(key)) return Refusal("缺少参数: " + key);
    }

    PdfExportRequest request;
    const auto& name = args["file_name"];
    if (name.is_string()) request.file_name = checked_file_name(name.get<std::string>());
    if (request.file_name.empty()) return Refusal("文件名无效");

    const auto& paper = args["paper"];
    for (const Paper& known : kPapers) {
        // The pointer stays valid after parsing because the table has static storage.
        if (paper.is_string() && paper.get<std::string>() == known.name) request.paper = &known;
    }
    if (!request.paper) return Refusal("不支持的纸张");

    const auto& orientation = args["orientation"];
    if (orientation == "landscape") {
        // A value that is not text equals neither word and ends in the refusal below.
        request.landscape = true;
    } else if (orientation != "portrait") {
        return Refusal("纸张方向无效");
    }

    const auto& margins = args["margins_mm"];
    // Exactly four entries, with all four sides found below, leaves no room for an unknown key.
    if (!margins.is_object() || margins.size() != 4) return Refusal("页边距无效");
    for (const char* side : {"top", "right", "bottom", "left"}) {
        if (!margins.contains(side) || !margin_ok(margins[side])) return Refusal("页边距无效");
    }
    request.margins_mm = {margins["top"].get<double>(), margins["right"].get<double>(),
                          margins["bottom"].get<double>(), margins["left"].get<double>()};

    const auto& pages = args["pages"];
    if (!pages.is_array() || pages.empty()) return Refusal("打印文档无效");
    if (pages.size() > kPagesMax) return Refusal("打印文档过大");
    std::size_t bytes = 0;
    for (const auto& page : pages) {
        if (!page.is_string() || page.get_ref<const std::string&>().empty()) {
            return Refusal("打印文档无效");
        }
        // Sizes are summed by reference first, so an oversized document is refused before its
        // pages are copied.
        bytes += page.get_ref<const std::string&>().size();
    }
    if (bytes > kDocumentMaxBytes) return Refusal("打印文档过大");
    request.pages.reserve(pages.size());
    for (const auto& page : pages) request.pages.push_back(page.get<std::string>());
    return request;
}

// The name must have at least four characters, the last four being its extension. With "plan.pdf"
// and "plan (2).pdf" taken, the answer is "plan (3).pdf".
std::filesystem::path unique_file_path(
    const std::filesystem::path& folder, std::string_view file_name,
    const std::function<bool(const std::filesystem::path&)>& taken) {
    const std::string_view stem = file_name.substr(0, file_name.size() - 4);
    const std::string_view extension = file_name.substr(file_name.size() - 4);
    std::filesystem::path path = folder / std::string(file_name);
    for (int n = 2; taken(path); ++n) {
        path =
            folder / (std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension));
    }
    return path;
}

}  // namespace lumora::shell
