#pragma once

#include "support/zip_archive.h"

/// An opening tag. Names come without their namespace prefixes.
class XmlElement {
public:
    XmlElement(std::string_view tag, const char** attributes) : name(tag), _attributes(attributes) {}

    /// Empty when the element has no such attribute.
    std::string_view operator[](std::string_view attribute) const;

    const std::string_view name;

private:
    const char** _attributes;
};

struct XmlHandlers {
    std::function<void(const XmlElement&)> start = {};
    std::function<void(std::string_view name)> end = {};
    std::function<void(std::string_view text)> text = {};
};

/// Streams one member of an archive through the handlers. Malformed XML is an Error.
void parse_xml(const ZipReader& archive, const ZipMember& part, const XmlHandlers& handlers);
