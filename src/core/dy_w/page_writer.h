#pragma once

#include "core/rules/print_job.h"
#include "platform/printer.h"

/// Draws cells on the current page of a document. A leading "¥" or "⊗" is always drawn in 宋体.
class PageWriter {
public:
    /// `height` is in printer dots.
    PageWriter(platform::PrintDocument& document, const QString& face, int height);

    /// In the overflow column it is the text's end that stands at the cell's position, beside the highest
    /// digit box, and the rest reaches to the left.
    void write(const PrintCell& cell, bool in_overflow_column);

private:
    int width(const QString& text) const;

    platform::PrintDocument& _document;
    platform::CellFont _font;
    platform::CellFont _font_song;
};
