#pragma once

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace gantt::exchange {

// One XML part of an untrusted document, parsed in place. A DOCTYPE is refused
// outright (no entity expansion can happen), and a part whose tree would grow
// past a memory budget is refused before parsing.
class XmlPart {
public:
    static constexpr size_t kMaxTreeBytes = 64u << 20;

    XmlPart(std::string content, std::string_view part_name);

    // Refuses text that is not UTF-8 or that declares a DOCTYPE, as the
    // constructor does, for a part that is parsed in pieces.
    static void check_text(std::string_view content, std::string_view part_name);
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    pugi::xml_node root() const { return doc_.document_element(); }

private:
    std::string buffer_;
    pugi::xml_document doc_;
};

// The name without its namespace prefix: "x:row" -> "row".
std::string_view local_name(pugi::xml_node node);
std::string_view local_name(pugi::xml_attribute attr);
pugi::xml_node child_named(pugi::xml_node parent, std::string_view local);
// The attribute with this local name, whatever its prefix ("r:id", "id").
pugi::xml_attribute attribute_named(pugi::xml_node node, std::string_view local);

}  // namespace gantt::exchange
