/*
 * Cuts a text by display width, in which a Chinese character counts as two, without splitting a
 * character.
 */
#include "core/utilities/line_split.h"

#include "support/text.h"

QStringList zfc_fd(const QString& zfc, qint64 zf_max)
{
    const qint64 total_w = display_width(zfc);
    const qint64 limit = 2 * std::clamp<qint64>(zf_max, 0, total_w);
    if (total_w <= limit)
        return {zfc};

    const bool fits_two_lines = total_w <= 2 * limit;
    int cut = 0;
    qint64 width = 0;
    for (const QString& character : characters(zfc)) {
        const qint64 wider = width + display_width(character);
        const bool nearer_the_middle =
            cut == 0 || std::abs(2 * wider - total_w) < std::abs(2 * width - total_w);
        // Five Chinese characters with `zf_max` 3 give three and two; with 2 they exceed two lines
        // and are cut after the second.
        if (fits_two_lines ? wider > limit : !nearer_the_middle)
            break;
        width = wider;
        cut += character.size();
    }
    return cut == zfc.size() ? QStringList{zfc} : QStringList{zfc.left(cut), zfc.mid(cut)};
}
