/*
 * Places widgets in rows, as words are placed in a text. doLayout goes through the items once and
 * either moves them, for setGeometry, or only measures the rows, for heightForWidth, so both break
 * rows at the same places. The layout owns its items until takeAt gives one up.
 */
#include "core/widgets/flowLayout.h"

FlowLayout::FlowLayout(QWidget* parent, int margin, int spacing) : QLayout(parent)
{
    if (parent)
        setContentsMargins(margin, margin, margin, margin);
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    qDeleteAll(std::exchange(itemList, {}));
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < itemList.size() ? itemList.takeAt(index) : nullptr;
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QSize FlowLayout::minimumSize() const
{
    QSize largest;
    for (const QLayoutItem* item : itemList)
        largest = largest.expandedTo(item->minimumSize());
    const int both_margins = 2 * contentsMargins().left();
    return largest + QSize(both_margins, both_margins);
}

int FlowLayout::doLayout(const QRect& rect, bool testOnly) const
{
    QPoint corner = rect.topLeft();
    int row_height = 0;
    for (QLayoutItem* item : itemList) {
        if (!item->widget())
            continue;
        const QSize size = item->sizeHint();
        // A row's first item never wraps, as row_height is still 0, so an item wider than the rect
        // opens no empty row.
        if (row_height > 0 && corner.x() + size.width() > rect.right())
            corner = {rect.left(), corner.y() + std::exchange(row_height, 0) + spacing()};
        if (!testOnly)
            item->setGeometry({corner, size});
        corner.rx() += size.width() + spacing();
        row_height = std::max(row_height, size.height());
    }
    return corner.y() + row_height - rect.top();
}
