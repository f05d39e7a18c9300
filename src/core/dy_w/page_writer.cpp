#include "core/dy_w/page_writer.h"

#include "support/text.h"

namespace {

QString leading_mark(const QString& text)
{
    return text.startsWith("⊗") || text.startsWith("¥") ? text.left(1) : QString();
}

} // namespace

PageWriter::PageWriter(platform::PrintDocument& document, const QString& face, int height)
    : _document(document), _font(document.create_font(face, height)),
      _font_song(document.create_font("宋体", height))
{
}

void PageWriter::write(const PrintCell& cell, bool in_overflow_column)
{
    int x = cell.x;
    if (in_overflow_column) {
        const int characters_before = character_count(cell.text) - (cell.zero_marker ? 2 : 1);
        x -= width(first_characters(cell.text, std::max(0, characters_before)));
    }

    const QString mark = leading_mark(cell.text);
    if (!mark.isEmpty())
        _document.text_out(_font_song, x, cell.y, mark);
    if (cell.text.size() > mark.size())
        _document.text_out(_font, x + width(mark), cell.y, cell.text.mid(mark.size()));
}

int PageWriter::width(const QString& text) const
{
    const QString mark = leading_mark(text);
    using platform::PrintDocument;
    return PrintDocument::text_width(_font_song, mark)
           + PrintDocument::text_width(_font, text.mid(mark.size()));
}
