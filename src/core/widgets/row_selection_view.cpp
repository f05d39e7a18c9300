#include "core/widgets/row_selection_view.h"

#include "core/widgets/data_model.h"

#include <QHoverEvent>
#include <QPainter>

#include <optional>

namespace {

/// Calls `follow` with where a hover event leaves the pointer, or with nothing once it has left the widget.
template <typename Follow>
void on_hover(const QEvent& event, Follow follow)
{
    switch (event.type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        follow(std::optional(static_cast<const QHoverEvent&>(event).pos()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        follow(std::optional<QPoint>());
        break;
    default:
        break;
    }
}

} // namespace

RowSelectionModel::RowSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
    // Rows or columns that come or go fix the block in the selection model.
    const auto fixing = [this] { _all_current = !hasSelection(); };
    using Model = QAbstractItemModel;
    connect(model, &Model::rowsAboutToBeInserted, this, fixing);
    connect(model, &Model::rowsAboutToBeRemoved, this, fixing);
    connect(model, &Model::columnsAboutToBeInserted, this, fixing);
    connect(model, &Model::columnsAboutToBeRemoved, this, fixing);
    connect(model, &Model::modelReset, this, [this] { _all_current = true; });
}

void RowSelectionModel::select(const QItemSelection& selection, SelectionFlags command)
{
    // Clear drops everything. Without Current, a command first fixes what the one before it selected.
    if (command.testFlag(Clear))
        _all_current = true;
    else if (!command.testFlag(Current))
        _all_current = !hasSelection();
    QItemSelectionModel::select(selection, command);
}

void RowSelectionModel::clear()
{
    QItemSelectionModel::clear();
    _all_current = true;
}

void RowSelectionModel::reset()
{
    QItemSelectionModel::reset();
    _all_current = true;
}

RowSelectionView::RowSelectionView(QWidget* parent) : QTableView(parent)
{
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        auto* header = new RowSelectionHeader(orientation, *this);
        header->setSectionsClickable(true);
        header->setHighlightSections(true);
        if (orientation == Qt::Horizontal)
            setHorizontalHeader(header);
        else
            setVerticalHeader(header);
    }
}

void RowSelectionView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : _model_connections)
        disconnect(connection);
    _model_connections.clear();
    using Model = QAbstractItemModel;
    if (model) {
        // Before the selection model hears of a sort, so that it has nothing to keep.
        _model_connections.push_back(
            connect(model, &Model::layoutAboutToBeChanged, this,
                    [this](const QList<QPersistentModelIndex>&, Model::LayoutChangeHint hint) {
                        _carry_selection(hint);
                    }));
    }
    // Qt gives a new model a selection model of its own, and leaves the old one to whoever made it.
    QItemSelectionModel* const old_selection = selectionModel();
    QTableView::setModel(model);
    QItemSelectionModel* const given = selectionModel();
    if (model)
        setSelectionModel(new RowSelectionModel(model, this));
    for (QItemSelectionModel* replaced : {old_selection, old_selection == given ? nullptr : given}) {
        if (replaced && replaced != selectionModel() && replaced->parent() == this)
            delete replaced;
    }
    _forget();
    if (!model)
        return;
    // Rows that come, go or move take their selection with them in the selection model, not in the record.
    const auto forget = [this] { _forget(); };
    _model_connections.insert(
        _model_connections.end(),
        {
            connect(model, &Model::rowsInserted, this, forget),
            connect(model, &Model::rowsRemoved, this, forget),
            connect(model, &Model::rowsMoved, this, forget),
            connect(model, &Model::columnsInserted, this, forget),
            connect(model, &Model::columnsRemoved, this, forget),
            connect(model, &Model::columnsMoved, this, forget),
            connect(model, &Model::modelReset, this, forget),
            // After the selection model has put back what it kept.
            connect(model, &Model::layoutChanged, this, [this] { _put_down_selection(); }),
        });
}

void RowSelectionView::_carry_selection(QAbstractItemModel::LayoutChangeHint hint)
{
    const auto* rows_model = qobject_cast<const MyModel*>(model());
    const auto* selection = qobject_cast<const RowSelectionModel*>(selectionModel());
    if (hint != QAbstractItemModel::VerticalSortHint || !rows_model || !selection
        || !selection->is_all_current() || !_by_rows() || _selected_rows == 0)
        return;
    _carried.assign(_rows.size(), false);
    for (size_t row = 0; row < _rows.size(); ++row) {
        if (_rows[row])
            _carried[size_t(rows_model->given_row(int(row)))] = true;
    }
    selectionModel()->clearSelection();
}

void RowSelectionView::_put_down_selection()
{
    _forget();
    const std::vector<bool> carried = std::exchange(_carried, {});
    const auto* rows_model = qobject_cast<const MyModel*>(model());
    const int rows = model()->rowCount(rootIndex());
    if (carried.empty() || !rows_model || size_t(rows) != carried.size())
        return;
    const auto held = [&](int row) { return carried[size_t(rows_model->given_row(row))]; };
    const int last_column = model()->columnCount(rootIndex()) - 1;
    std::vector<bool> now(carried.size(), false);
    QItemSelection runs;
    int count = 0;
    for (int row = 0; row < rows; ++row) {
        if (!held(row))
            continue;
        const int top = row;
        for (; row < rows && held(row); ++row, ++count)
            now[size_t(row)] = true;
        runs.append({model()->index(top, 0, rootIndex()), model()->index(row - 1, last_column, rootIndex())});
    }
    // As the block that the next shift-click replaces, as Qt would have kept it.
    selectionModel()->select(runs, QItemSelectionModel::Select | QItemSelectionModel::Current);
    _rows = std::move(now);
    _selected_rows = count;
    _stale = _partly = false;
}

void RowSelectionView::setSelectionModel(QItemSelectionModel* selection_model)
{
    QTableView::setSelectionModel(selection_model);
    _forget();
}

void RowSelectionView::reset()
{
    QTableView::reset();
    _forget();
}

void RowSelectionView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (_stale || _partly) {
        _forget();
    } else {
        _mark(deselected, false);
        _mark(selected, true);
    }
    QTableView::selectionChanged(selected, deselected);
}

void RowSelectionView::_mark(const QItemSelection& ranges, bool selected) const
{
    const int last_column = model()->columnCount(rootIndex()) - 1;
    for (const QItemSelectionRange& range : ranges) {
        if (!range.isValid())
            continue;
        if (range.left() > 0 || range.right() < last_column || size_t(range.bottom()) >= _rows.size())
            return _forget();
        for (size_t row = size_t(range.top()); row <= size_t(range.bottom()); ++row) {
            if (_rows[row] != selected) {
                _rows[row] = selected;
                _selected_rows += selected ? 1 : -1;
            }
        }
    }
}

void RowSelectionView::_rebuild() const
{
    _stale = _partly = false;
    _selected_rows = 0;
    _rows.assign(size_t(model()->rowCount(rootIndex())), false);
    _mark(selectionModel()->selection(), true);
    if (_stale) {
        _stale = false;
        _partly = true;
    }
}

bool RowSelectionView::_by_rows() const
{
    if (_stale || _rows.size() != size_t(model()->rowCount(rootIndex())))
        _rebuild();
    return !_partly;
}

bool RowSelectionView::is_selected(const QModelIndex& index) const
{
    if (!selectionModel() || !index.isValid())
        return false;
    if (!_by_rows())
        return selectionModel()->isSelected(index);
    return _rows[size_t(index.row())] && index.flags().testFlag(Qt::ItemIsSelectable);
}

bool RowSelectionView::section_is_selected(Qt::Orientation orientation, int section, bool partly) const
{
    const QItemSelectionModel* selection = selectionModel();
    if (!selection)
        return false;
    const bool horizontal = orientation == Qt::Horizontal;
    if (!_by_rows()) {
        if (horizontal)
            return partly ? selection->columnIntersectsSelection(section, rootIndex())
                          : selection->isColumnSelected(section, rootIndex());
        return partly ? selection->rowIntersectsSelection(section, rootIndex())
                      : selection->isRowSelected(section, rootIndex());
    }
    // A row is selected whole or not at all.
    if (!horizontal)
        return size_t(section) < _rows.size() && _rows[size_t(section)];
    return _selected_rows > 0 && (partly || size_t(_selected_rows) == _rows.size());
}

bool RowSelectionView::viewportEvent(QEvent* event)
{
    on_hover(*event, [this](std::optional<QPoint> at) { _hovered = at ? indexAt(*at) : QModelIndex(); });
    return QTableView::viewportEvent(event);
}

void RowSelectionView::paintEvent(QPaintEvent* event)
{
    const QHeaderView& rows = *verticalHeader();
    const QHeaderView& columns = *horizontalHeader();
    if (!model() || rows.count() == 0 || columns.count() == 0)
        return;
    const QRect area = event->rect();
    const int top = rows.visualIndexAt(area.top());
    const int left = columns.visualIndexAt(area.left());
    if (top < 0 || left < 0)
        return; // below or right of the last cell
    const auto last_at = [](const QHeaderView& header, int position) {
        const int visual = header.visualIndexAt(position);
        return visual < 0 ? header.count() - 1 : visual;
    };
    const int bottom = last_at(rows, area.bottom());
    const int right = last_at(columns, area.right());

    QPainter painter(viewport());
    const QStyleOptionViewItem option = viewOptions();
    const int grid = showGrid() ? 1 : 0;
    // Row colours alternate with the visual index, and a hidden row takes no turn.
    bool alternate = alternatingRowColors() && (top & 1);
    for (int visual_row = top; visual_row <= bottom; ++visual_row) {
        const int row = rows.logicalIndex(visual_row);
        if (rows.isSectionHidden(row))
            continue;
        for (int visual_column = left; visual_column <= right; ++visual_column) {
            const int column = columns.logicalIndex(visual_column);
            const QModelIndex index = model()->index(row, column, rootIndex());
            if (columns.isSectionHidden(column) || !index.isValid())
                continue;
            QStyleOptionViewItem cell = option;
            cell.rect = QRect(columnViewportPosition(column), rowViewportPosition(row),
                              columnWidth(column) - grid, rowHeight(row) - grid);
            cell.features.setFlag(QStyleOptionViewItem::Alternate, alternate);
            _paint_cell(painter, cell, index);
        }
        alternate = alternatingRowColors() && !alternate;
    }
    if (grid)
        _paint_grid(painter, option, area, top, bottom, left, right);
}

void RowSelectionView::_paint_cell(QPainter& painter, QStyleOptionViewItem cell,
                                   const QModelIndex& index) const
{
    if (is_selected(index))
        cell.state |= QStyle::State_Selected;
    if (index == _hovered)
        cell.state |= QStyle::State_MouseOver;
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        cell.state |= QStyle::State_HasFocus;
    if (cell.state.testFlag(QStyle::State_Enabled)) {
        const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
        cell.state.setFlag(QStyle::State_Enabled, enabled);
        cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
    itemDelegate(index)->paint(&painter, cell, index);
}

void RowSelectionView::_paint_grid(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area,
                                   int top, int bottom, int left, int right) const
{
    const QHeaderView& rows = *verticalHeader();
    const QHeaderView& columns = *horizontalHeader();
    const auto colour = QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this));
    painter.setPen(QPen(QColor::fromRgba(colour), 0, gridStyle()));
    // The lines end with the last row and column, on the last pixel of each.
    const int line_right = std::min(area.right(), columns.length() - columns.offset() - 1);
    const int line_bottom = std::min(area.bottom(), rows.length() - rows.offset() - 1);
    for (int visual_row = top; visual_row <= bottom; ++visual_row) {
        const int row = rows.logicalIndex(visual_row);
        const int y = rowViewportPosition(row) + rowHeight(row) - 1;
        if (!rows.isSectionHidden(row))
            painter.drawLine(area.left(), y, line_right, y);
    }
    for (int visual_column = left; visual_column <= right; ++visual_column) {
        const int column = columns.logicalIndex(visual_column);
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        if (!columns.isSectionHidden(column))
            painter.drawLine(x, area.top(), x, line_bottom);
    }
}

RowSelectionHeader::RowSelectionHeader(Qt::Orientation orientation, RowSelectionView& view)
    : QHeaderView(orientation, &view), _view(view)
{
    // A section is drawn pressed while the button is down on it, and a drag over row numbers moves that.
    connect(this, &QHeaderView::sectionPressed, this, [this](int section) { _pressed = section; });
    connect(this, &QHeaderView::sectionEntered, this, [this](int section) { _pressed = section; });
}

bool RowSelectionHeader::event(QEvent* event)
{
    on_hover(*event, [this](std::optional<QPoint> at) { _hovered = at ? logicalIndexAt(*at) : -1; });
    return QHeaderView::event(event);
}

void RowSelectionHeader::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    _pressed = -1;
}

bool RowSelectionHeader::_is_selected(int section) const
{
    return _view.section_is_selected(orientation(), section);
}

void RowSelectionHeader::paintSection(QPainter* painter, const QRect& rect, int section) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = section;
    if (window()->isActiveWindow())
        option.state |= QStyle::State_Active;
    if (sectionsClickable()) {
        if (section == _hovered)
            option.state |= QStyle::State_MouseOver;
        if (section == _pressed) {
            option.state |= QStyle::State_Sunken;
        } else if (highlightSections()) {
            if (_view.section_is_selected(orientation(), section, true))
                option.state |= QStyle::State_On;
            if (_is_selected(section))
                option.state |= QStyle::State_Sunken;
        }
    }
    // An ascending order is drawn with the arrow that points down.
    const bool sorted_here = isSortIndicatorShown() && sortIndicatorSection() == section;
    if (sorted_here) {
        option.sortIndicator = sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                          : QStyleOptionHeader::SortUp;
    }

    const auto data = [&](Qt::ItemDataRole role) {
        return model()->headerData(section, orientation(), role);
    };
    const QVariant alignment = data(Qt::TextAlignmentRole);
    option.textAlignment = alignment.isValid() ? Qt::Alignment(alignment.toInt()) : defaultAlignment();
    option.iconAlignment = Qt::AlignVCenter;
    option.text = data(Qt::DisplayRole).toString();
    const QVariant decoration = data(Qt::DecorationRole);
    option.icon = decoration.canConvert<QIcon>() ? qvariant_cast<QIcon>(decoration) : QIcon();
    if (option.icon.isNull() && decoration.canConvert<QPixmap>())
        option.icon = QIcon(qvariant_cast<QPixmap>(decoration));
    if (textElideMode() != Qt::ElideNone) {
        // The label leaves room for its margins, an arrow beside it and an icon.
        const int header_margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        int margins = 2 * header_margin;
        const auto arrow_place =
            Qt::Alignment(style()->styleHint(QStyle::SH_Header_ArrowAlignment, nullptr, this));
        if (sorted_here && arrow_place.testFlag(Qt::AlignVCenter))
            margins += style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this);
        if (!option.icon.isNull())
            margins += style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + header_margin;
        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
        option.text = option.fontMetrics.elidedText(option.text, textElideMode(), label.width() - margins);
    }
    if (const QVariant brush = data(Qt::ForegroundRole); brush.canConvert<QBrush>())
        option.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(brush));
    const QPointF brush_origin = painter->brushOrigin();
    if (const QVariant brush = data(Qt::BackgroundRole); brush.canConvert<QBrush>()) {
        option.palette.setBrush(QPalette::Button, qvariant_cast<QBrush>(brush));
        option.palette.setBrush(QPalette::Window, qvariant_cast<QBrush>(brush));
        painter->setBrushOrigin(rect.topLeft());
    }
    const int visual = visualIndex(section);
    option.position = _position(visual);
    option.selectedPosition = _selected_position(visual);
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->setBrushOrigin(brush_origin);
}

QStyleOptionHeader::SectionPosition RowSelectionHeader::_position(int visual) const
{
    const auto shown_beyond = [&](int step) {
        for (int other = visual + step; other >= 0 && other < count(); other += step) {
            if (!isSectionHidden(logicalIndex(other)))
                return true;
        }
        return false;
    };
    const bool reversed = orientation() == Qt::Horizontal && isRightToLeft();
    const bool first = !shown_beyond(reversed ? 1 : -1);
    const bool last = !shown_beyond(reversed ? -1 : 1);
    if (first && last)
        return QStyleOptionHeader::OnlyOneSection;
    if (first)
        return QStyleOptionHeader::Beginning;
    return last ? QStyleOptionHeader::End : QStyleOptionHeader::Middle;
}

QStyleOptionHeader::SelectedPosition RowSelectionHeader::_selected_position(int visual) const
{
    if (!highlightSections())
        return QStyleOptionHeader::NotAdjacent;
    const auto selected_at = [&](int other) {
        return other >= 0 && other < count() && _is_selected(logicalIndex(other));
    };
    const bool reversed = orientation() == Qt::Horizontal && isRightToLeft();
    const bool previous = selected_at(reversed ? visual + 1 : visual - 1);
    const bool next = selected_at(reversed ? visual - 1 : visual + 1);
    if (previous && next)
        return QStyleOptionHeader::NextAndPreviousAreSelected;
    if (previous)
        return QStyleOptionHeader::PreviousIsSelected;
    return next ? QStyleOptionHeader::NextIsSelected : QStyleOptionHeader::NotAdjacent;
}
