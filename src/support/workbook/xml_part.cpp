/*
 * Streams one part of an archive through Expat and passes its tags and characters to the caller's
 * handlers, with namespace prefixes cut off. An exception from a handler is kept, stops the parser
 * and is thrown again once Expat has returned.
 */
#include "support/workbook/xml_part.h"

#include "support/error.h"

#include <expat.h>

namespace {

// Without a colon `find` gives npos, and adding 1 wraps to 0, so the whole name stays; "r:id"
// gives "id".
std::string_view local_name(std::string_view name)
{
    return name.substr(name.find(':') + 1);
}

struct Parse {
    XML_Parser parser;
    const XmlHandlers& handlers;
    std::exception_ptr failure;
};

/// Exceptions must not unwind through Expat, so the first one is kept until it has returned.
template <typename Step>
void run_handler(void* data, Step step)
{
    Parse& parse = *static_cast<Parse*>(data);
    try {
        // Expat may still call back after it is told to stop.
        if (!parse.failure)
            step(parse.handlers);
    } catch (...) {
        parse.failure = std::current_exception();
        XML_StopParser(parse.parser, XML_FALSE);
    }
}

void on_start(void* data, const char* name, const char** attributes)
{
    run_handler(data, [&](const XmlHandlers& handlers) { handlers.start({local_name(name), attributes}); });
}

void on_end(void* data, const char* name)
{
    run_handler(data, [&](const XmlHandlers& handlers) { handlers.end(local_name(name)); });
}

// One run of characters may arrive in several calls, so a handler has to append.
void on_text(void* data, const char* text, int length)
{
    run_handler(data, [&](const XmlHandlers& handlers) { handlers.text({text, size_t(length)}); });
}

/// No workbook has one, and its entities could inflate without bound.
void on_doctype(void* data, const char*, const char*, const char*, int)
{
    run_handler(data, [](const XmlHandlers&) { throw Error("工作簿含有不允许的 DOCTYPE"); });
}

} // namespace

std::string_view XmlElement::operator[](std::string_view attribute) const
{
    for (const char** pair = _attributes; *pair; pair += 2) {
        if (local_name(pair[0]) == attribute)
            return pair[1];
    }
    // A missing attribute and an empty one look the same to the caller.
    return "";
}

void parse_xml(const ZipReader& archive, const ZipMember& part, const XmlHandlers& handlers)
{
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    Parse parse{parser.get(), handlers, nullptr};
    XML_SetUserData(parser.get(), &parse);
    XML_SetElementHandler(parser.get(), handlers.start ? on_start : nullptr, handlers.end ? on_end : nullptr);
    XML_SetCharacterDataHandler(parser.get(), handlers.text ? on_text : nullptr);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);

    const auto feed = [&](std::string_view bytes) {
        const auto status = XML_Parse(parser.get(), bytes.data(), int(bytes.size()), bytes.empty());
        // A stopped parse returns an error status too, so the handler's own exception has to be
        // looked at first.
        if (parse.failure)
            std::rethrow_exception(parse.failure);
        if (status != XML_STATUS_OK)
            throw Error(part.name + " 已损坏：" + XML_ErrorString(XML_GetErrorCode(parser.get())));
    };
    archive.read(part, feed);
    // An empty chunk marks the end, where Expat reports a part that was cut off, such as "<a><b>".
    feed({});
}
