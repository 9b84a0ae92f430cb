/*
 * Checks the text of an XML part, parses it with pugixml and finds nodes in it without regard to
 * namespace prefixes. The constructor owns the text and runs its checks from encoding to DOCTYPE
 * to estimated tree size, all before the parser allocates any nodes. The lookup functions then
 * work on the finished tree, whose strings lie in the part's own buffer, so nodes and names taken
 * from it must not outlive the XmlPart.
 */
#include "XmlPart.h"

#include <algorithm>
#include <cctype>

#include "ExchangeError.h"
#include "Utf8.h"

namespace gantt::exchange {
namespace {

// Sizes of pugixml's element and attribute records on a 64-bit build.
constexpr size_t kNodeBytes = 64;
constexpr size_t kAttributeBytes = 40;

// The marks are in capitals and each character of the text is raised before comparing, so
// "<!doctype" matches too. The whole text is searched, so a mark inside a comment or CDATA section
// also counts.
bool has_doctype(std::string_view text) {
    constexpr std::string_view kMarks[] = {"<!DOCTYPE", "<!ENTITY"};
    for (auto mark : kMarks) {
        auto it = std::search(
            text.begin(), text.end(), mark.begin(), mark.end(),
            [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
        if (it != text.end()) return true;
    }
    return false;
}

// Counts characters instead of parsing. Closing tags add nothing, while comments and an '=' in
// plain text are counted as well. For <a b="1">x</a> it finds one element and one attribute: 64 +
// 40 = 104 bytes.
size_t estimated_tree_bytes(std::string_view text) {
    size_t elements = 0;
    size_t attributes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && (i + 1 == text.size() || text[i + 1] != '/'))
            ++elements;
        else if (text[i] == '=')
            ++attributes;
    }
    return elements * kNodeBytes + attributes * kAttributeBytes;
}

}  // namespace

void XmlPart::check_text(std::string_view content, std::string_view part_name) {
    const std::string where(part_name);
    if (!is_valid_utf8(content)) {
        throw ExchangeError("文件中的 XML 不是有效的 UTF-8 编码（" + where + "）");
    }
    if (has_doctype(content)) {
        throw ExchangeError("文件中的 XML 含有 DOCTYPE 声明，已拒绝导入（" + where + "）");
    }
}

XmlPart::XmlPart(std::string content, std::string_view part_name) : buffer_(std::move(content)) {
    const std::string where(part_name);
    check_text(buffer_, part_name);
    if (estimated_tree_bytes(buffer_) > kMaxTreeBytes) {
        throw ExchangeError("文件内容过多，已拒绝导入（" + where + "）");
    }
    // Embedding keeps an element's leading text in the element's own node instead of a separate
    // child. The last flag keeps text of spaces alone when it is the element's only content, as in
    // <t> </t>, which the default would drop.
    const unsigned flags =
        pugi::parse_default | pugi::parse_embed_pcdata | pugi::parse_ws_pcdata_single;
    // Parsing in place changes buffer_ and leaves the tree pointing into it, so buffer_ must stay
    // untouched from here on.
    const auto result =
        doc_.load_buffer_inplace(buffer_.data(), buffer_.size(), flags, pugi::encoding_utf8);
    if (!result) throw ExchangeError("文件已损坏：XML 无法解析（" + where + "）");
}

std::string_view local_name(pugi::xml_node node) {
    std::string_view name = node.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view local_name(pugi::xml_attribute attr) {
    std::string_view name = attr.name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and returns the first match. Without one the result is a null
// node, which has no children either, so lookups can be chained and tested once at the end.
pugi::xml_node child_named(pugi::xml_node parent, std::string_view local) {
    for (auto child : parent.children()) {
        if (child.type() == pugi::node_element && local_name(child) == local) return child;
    }
    return {};
}

pugi::xml_attribute attribute_named(pugi::xml_node node, std::string_view local) {
    for (auto attr : node.attributes()) {
        if (local_name(attr) == local) return attr;
    }
    return {};
}

}  // namespace gantt::exchange
