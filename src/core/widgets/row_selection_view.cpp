/*
 * Selects and paints a table by whole rows, with one flag per row in place of ranges of cells.
 * RowSelectionModel keeps its flags in two layers like Qt's, a fixed part and a current block,
 * gives Qt the merged result with signals blocked, and then emits the difference itself. A
 * selection that is not made of whole rows makes it hand its state back to Qt and step aside.
 * RowSelectionView follows selectionChanged with flags of its own, which its cells and both of its
 * headers read while painting.
 */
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

// The base gets no model at first, because slots run in the order of their connection and Qt
// connects its own in setModel. What is connected above that call runs before Qt's handlers, and
// what is connected below it runs after them. With a model that is not a MyModel, select leaves
// everything to Qt.
RowSelectionModel::RowSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(nullptr, parent), _rows_model(qobject_cast<const MyModel*>(model))
{
    using Model = QAbstractItemModel;
    if (model && _rows_model) {
        // Before Qt's own handlers: a sort then finds nothing to keep, and a change of rows or columns finds
        // the selection as Qt would hold it.
        connect(model, &Model::layoutAboutToBeChanged, this, [this] { _lift(); });
        // Runs while the old rows and columns still stand, so that the ranges from _hand_back
        // match them and Qt can shift them itself.
        const auto leave = [this] {
            if (std::exchange(_exact, false))
                _hand_back();
        };
        for (const auto signal : {&Model::rowsAboutToBeInserted, &Model::rowsAboutToBeRemoved,
                                  &Model::columnsAboutToBeInserted, &Model::columnsAboutToBeRemoved})
            connect(model, signal, this, leave);
        connect(model, &Model::rowsAboutToBeMoved, this, leave);
        connect(model, &Model::columnsAboutToBeMoved, this, leave);
    }
    setModel(model);
    if (_rows_model) {
        connect(model, &Model::layoutChanged, this, [this] { _put_down(); });
        _start_afresh();
    }
}

namespace {

// Combines a row's state in the fixed part with its state in the block, by the command that made
// the block. With rows 1 and 2 fixed and a block of 2 and 3, Select gives 1 to 3, Deselect gives
// 1, and Toggle gives 1 and 3. Without any of these flags the block counts for nothing.
bool merged(bool fixed, bool block, QItemSelectionModel::SelectionFlags command)
{
    using Model = QItemSelectionModel;
    if (command.testFlag(Model::Deselect))
        return fixed && !block;
    if (command.testFlag(Model::Toggle))
        return fixed != block;
    return fixed || (block && command.testFlag(Model::Select));
}

bool any_of(const std::vector<bool>& rows)
{
    return std::find(rows.begin(), rows.end(), true) != rows.end();
}

} // namespace

int RowSelectionModel::_row_count() const
{
    return model()->rowCount();
}

// Turns a selection into runs of rows, each a pair of first and last row, both included. No value
// means that the record cannot hold it, for example because a range leaves out a column and there
// is no Rows flag to widen it. An empty selection gives an empty list, which is a valid answer, as
// a bare Clear needs.
std::optional<RowSelectionModel::Runs> RowSelectionModel::_whole_rows(const QItemSelection& selection,
                                                                      SelectionFlags command) const
{
    if (command.testFlag(Columns))
        return std::nullopt;
    const int last_column = model()->columnCount() - 1;
    Runs runs;
    for (const QItemSelectionRange& range : selection) {
        // Qt drops an invalid range when it takes whole rows, and otherwise keeps it, which counts as a
        // selection.
        if (!range.isValid() && command.testFlag(Rows))
            continue;
        if (!range.isValid() || range.model() != model() || range.parent().isValid()
            || (!command.testFlag(Rows) && (range.left() > 0 || range.right() < last_column)))
            return std::nullopt;
        runs.emplace_back(range.top(), range.bottom());
    }
    return runs;
}

void RowSelectionModel::_start_afresh()
{
    const size_t rows = size_t(_row_count());
    for (std::vector<bool>* record : {&_fixed, &_block, &_selected})
        record->assign(rows, false);
    _command = NoUpdate;
    _shown = {};
    _lifted = false;
    _exact = true;
}

// Whole rows go into the record while it is in force. Anything else first moves the record into
// Qt, which then applies the command and stays in charge. From there a whole-row selection that
// clears brings the record back, since it depends on nothing older.
void RowSelectionModel::select(const QItemSelection& selection, SelectionFlags command)
{
    if (command == NoUpdate || !_rows_model)
        return QItemSelectionModel::select(selection, command);
    const std::optional<Runs> rows = _whole_rows(selection, command);
    if (rows && _exact) {
        if (_fixed.size() != size_t(_row_count()))
            _start_afresh(); // in a reset, which clears
        _take(*rows, command);
        return _show(true);
    }
    if (std::exchange(_exact, false))
        _hand_back();
    QItemSelectionModel::select(selection, command);
    if (rows && command.testFlag(Clear)) {
        // After a clear, Qt holds this selection alone, and the record can. Qt has told of it already.
        _start_afresh();
        _take(*rows, command);
        _show(false);
    }
}

// With Current the block is replaced, as when a drag grows; without it the old block is first
// merged into the fixed part. With row 0 fixed, a Select of 2 to 3 and then a Select with Current
// of 2 to 5 leave 0 and 2 to 5 selected. A Toggle of 3 then fixes those five rows and leaves 0, 2,
// 4 and 5.
void RowSelectionModel::_take(const Runs& rows, SelectionFlags command)
{
    // As Qt does with its two lists.
    if (command.testFlag(Clear)) {
        _fixed.assign(_fixed.size(), false);
        _block.assign(_block.size(), false);
    }
    if (!command.testFlag(Current)) {
        // Must come before _command is replaced, because the old block has to be merged under the
        // command that made it.
        for (size_t row = 0; row < _fixed.size(); ++row)
            _fixed[row] = merged(_fixed[row], _block[row], _command);
        _block.assign(_block.size(), false);
    }
    if (command & (Toggle | Select | Deselect)) {
        _command = command;
        _block.assign(_block.size(), false);
        for (const auto& [top, bottom] : rows)
            std::fill(_block.begin() + top, _block.begin() + bottom + 1, true);
    }
}

// Leaves Qt with the given row alone, or with nothing if that row is not selected, while _selected
// keeps the full state. This lasts until let_go, or until a select in between reaches _show, which
// gives Qt the whole selection and ends it.
void RowSelectionModel::hold_only(int row)
{
    if (!_exact || row < 0 || size_t(row) >= _selected.size())
        return;
    const QSignalBlocker quiet(this);
    QItemSelectionModel::select(QItemSelection(), Clear);
    if (_selected[size_t(row)])
        QItemSelectionModel::select({model()->index(row, 0), model()->index(row, model()->columnCount() - 1)},
                                    Select | Current);
    _shown = {};
    _holding_one = true;
}

void RowSelectionModel::let_go()
{
    if (std::exchange(_holding_one, false) && _exact)
        _show(false);
}

void RowSelectionModel::reset()
{
    QItemSelectionModel::reset();
    if (_rows_model)
        _start_afresh();
}

// Merges the record into one flag per row, gives Qt the result as a single selection, and keeps it
// in _selected and _shown for the next comparison. Without `announce` it is silent, as after a
// sort or when Qt has told of the change already.
void RowSelectionModel::_show(bool announce)
{
    const int count = _row_count();
    const int last_column = model()->columnCount() - 1;
    std::vector<bool> now(size_t(count), false);
    for (size_t row = 0; row < now.size(); ++row)
        now[row] = merged(_fixed[row], _block[row], _command);

    // The runs of `rows`; a run that Qt holds already is given again as it is, since making a range costs
    // two persistent indexes.
    const auto runs_of = [&](const auto& rows, const QItemSelection& reused) {
        QItemSelection runs;
        auto old = reused.begin();
        for (int row = 0; row < count; ++row) {
            if (!rows(row))
                continue;
            const int top = row;
            while (row + 1 < count && rows(row + 1))
                ++row;
            while (old != reused.end() && old->top() < top)
                ++old;
            if (old != reused.end() && old->top() == top && old->bottom() == row)
                runs.append(*old);
            else
                runs.append({model()->index(top, 0), model()->index(row, last_column)});
        }
        return runs;
    };
    QItemSelection shown = runs_of([&](int row) { return bool(now[size_t(row)]); }, _shown);
    _holding_one = false;
    {
        // Qt would otherwise emit once for the Clear and again for the Select, as if the rows that
        // stay had been dropped and taken again.
        const QSignalBlocker quiet(this);
        QItemSelectionModel::select(QItemSelection(), Clear);
        if (!shown.isEmpty()) {
            QItemSelectionModel::select(shown, Select | Current);
        } else if (count > 0 && (any_of(_fixed) || any_of(_block))) {
            // Qt must hold something still, or its clearSelection() would not come here to clear the record.
            QItemSelectionModel::select({model()->index(0, 0), model()->index(0, last_column)},
                                        Deselect | Current);
        }
    }
    const std::vector<bool> before = std::exchange(_selected, std::move(now));
    const QItemSelection was_shown = std::exchange(_shown, std::move(shown));
    if (!announce || before.size() != _selected.size())
        return;
    // A run that comes or goes whole is one that Qt held or holds.
    const QItemSelection selected =
        runs_of([&](int row) { return _selected[size_t(row)] && !before[size_t(row)]; }, _shown);
    // With rows 1 to 3 selected before and 2 to 5 now, `selected` is 4 to 5 and `deselected` is 1;
    // rows 2 and 3 are in neither.
    const QItemSelection deselected =
        runs_of([&](int row) { return before[size_t(row)] && !_selected[size_t(row)]; }, was_shown);
    if (!selected.isEmpty() || !deselected.isEmpty())
        Q_EMIT selectionChanged(selected, deselected);
}

// Rebuilds in Qt the state that it would have had without the record: the fixed rows as finished
// ranges, and the block as the current selection under its own command. A later select with
// Current can then still replace just the block. Callers clear _exact first, since the flags no
// longer count afterwards.
void RowSelectionModel::_hand_back()
{
    const int last_column = model()->columnCount() - 1;
    const auto runs_of = [&](const std::vector<bool>& rows) {
        QItemSelection runs;
        for (int row = 0; row < int(rows.size()); ++row) {
            const int top = row;
            for (; row < int(rows.size()) && rows[size_t(row)]; ++row) {
            }
            if (row > top)
                runs.append({model()->index(top, 0), model()->index(row - 1, last_column)});
        }
        return runs;
    };
    const QSignalBlocker quiet(this);
    _holding_one = false;
    QItemSelectionModel::select(QItemSelection(), Clear);
    QItemSelectionModel::select(runs_of(_fixed), Select);
    // Without Current, this fixes what the call before selected, and the block is Qt's.
    const SelectionFlags taken = _command & (Select | Deselect | Toggle);
    QItemSelectionModel::select(runs_of(_block), taken ? taken : Select);
    _shown = {};
}

// Stores the flags by each record's place in the given table, which a sort does not change, and
// leaves Qt empty. If view row 0 shows given row 7, its flags go to place 7; if row 3 shows that
// record after the sort, _put_down reads place 7 for row 3.
void RowSelectionModel::_lift()
{
    if (!_exact || !(any_of(_fixed) || any_of(_block)))
        return;
    const size_t rows = _fixed.size();
    _lifted_fixed.assign(rows, false);
    _lifted_block.assign(rows, false);
    for (size_t row = 0; row < rows; ++row) {
        const auto given = size_t(_rows_model->given_row(int(row)));
        _lifted_fixed[given] = _fixed[row];
        _lifted_block[given] = _block[row];
    }
    const QSignalBlocker quiet(this); // as Qt tells nothing of a selection that a sort moves
    QItemSelectionModel::select(QItemSelection(), Clear);
    _shown = {};
    _lifted = true;
}

// Answers only a _lift that took something, and only once. Both layers come back, not just the
// merged result, so a later command with Current still finds its block.
void RowSelectionModel::_put_down()
{
    if (!std::exchange(_lifted, false))
        return;
    if (_lifted_fixed.size() != size_t(_row_count()))
        return _start_afresh(); // rows do not come or go in a sort
    for (size_t row = 0; row < _fixed.size(); ++row) {
        const auto given = size_t(_rows_model->given_row(int(row)));
        _fixed[row] = _lifted_fixed[given];
        _block[row] = _lifted_block[given];
    }
    _show(false);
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
    // Qt's own handling of a control-click on a row number asks for all of the selected rows, to learn
    // whether the pressed one is among them, and goes through the ranges for each. Before it, Qt is given
    // only that row to find, and after it all again.
    QHeaderView* const rows = verticalHeader();
    // Slots run in the order of their connection, so this one is taken off and connected again
    // between the two lambdas, which gives hold_only, selectRow, let_go.
    disconnect(rows, SIGNAL(sectionPressed(int)), this, SLOT(selectRow(int)));
    connect(rows, &QHeaderView::sectionPressed, this, [this](int row) {
        auto* const selection = qobject_cast<RowSelectionModel*>(selectionModel());
        const int column = horizontalHeader()->logicalIndexAt(isRightToLeft() ? viewport()->width() : 0);
        if (selection
            && selectionCommand(model()->index(row, column, rootIndex()))
                   .testFlag(QItemSelectionModel::Toggle))
            selection->hold_only(row);
    });
    connect(rows, SIGNAL(sectionPressed(int)), this, SLOT(selectRow(int)));
    connect(rows, &QHeaderView::sectionPressed, this, [this] {
        if (auto* const selection = qobject_cast<RowSelectionModel*>(selectionModel()))
            selection->let_go();
    });
}

void RowSelectionView::setModel(QAbstractItemModel* model)
{
    if (model == this->model())
        return;
    for (const QMetaObject::Connection& connection : _model_connections)
        disconnect(connection);
    _model_connections.clear();
    // Qt gives a new model a selection model of its own, and leaves the old one to whoever made it.
    QItemSelectionModel* const old_selection = selectionModel();
    QTableView::setModel(model);
    QItemSelectionModel* const given = selectionModel();
    if (model)
        setSelectionModel(new RowSelectionModel(model, this));
    // QTableView makes a selection model of its own for `model`, so there can be two to remove.
    // One is deleted only if this view is its parent and no longer uses it. The nullptr keeps a
    // pointer that stands in both places from being deleted twice.
    for (QItemSelectionModel* replaced : {old_selection, old_selection == given ? nullptr : given}) {
        if (replaced && replaced != selectionModel() && replaced->parent() == this)
            delete replaced;
    }
    _forget();
    if (!model)
        return;
    // Rows that come, go or move take their selection with them in the selection model, not in the record.
    const auto forget = [this] { _forget(); };
    using Model = QAbstractItemModel;
    _model_connections = {
        connect(model, &Model::rowsInserted, this, forget),
        connect(model, &Model::rowsRemoved, this, forget),
        connect(model, &Model::rowsMoved, this, forget),
        connect(model, &Model::columnsInserted, this, forget),
        connect(model, &Model::columnsRemoved, this, forget),
        connect(model, &Model::columnsMoved, this, forget),
        connect(model, &Model::modelReset, this, forget),
        connect(model, &Model::layoutAboutToBeChanged, this, forget),
        connect(model, &Model::layoutChanged, this, forget),
    };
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

// Updates the flags by the difference alone, so the cost follows the change and not the whole
// selection. A record that is stale or did not fit whole rows is dropped instead; the next
// question rebuilds it and may find whole rows again.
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

// Gives up through _forget at the first range that leaves out a column or ends below the known
// rows. _selected_rows moves only when a flag flips, so ranges 0 to 2 and 2 to 4 count as five
// rows, not six.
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

// Reads the selection anew. _mark reports a range that does not fit by way of _stale, which
// becomes _partly here: the record is then up to date but cannot answer, and it is not rebuilt at
// every question.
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

// Needs a selection model, since _rebuild reads it; the callers check that first. False sends them
// to Qt's selection model for the answer.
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
    // With whole rows, the columns all have the same state. With 3 of 10 rows selected a column is
    // partly selected, and only with all 10 is it selected in full. The test for more than 0 keeps
    // the columns of an empty table from counting as selected, as 0 equals 0.
    return _selected_rows > 0 && (partly || size_t(_selected_rows) == _rows.size());
}

bool RowSelectionView::viewportEvent(QEvent* event)
{
    on_hover(*event, [this](std::optional<QPoint> at) { _hovered = at ? indexAt(*at) : QModelIndex(); });
    return QTableView::viewportEvent(event);
}

// Paints the cells that touch the exposed area, with the selected state from is_selected, which
// needs just one flag when rows are selected whole. The loops go by visual index, as on screen,
// but the model is asked by logical index, so each one is translated first.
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

// Works on its own copy of the option, so a state set for one cell does not carry over to the
// next. The row panel is drawn first, since the delegate paints over it.
void RowSelectionView::_paint_cell(QPainter& painter, QStyleOptionViewItem cell,
                                   const QModelIndex& index) const
{
    if (is_selected(index))
        cell.state |= QStyle::State_Selected;
    if (index == _hovered)
        cell.state |= QStyle::State_MouseOver;
    if (index == currentIndex() && (hasFocus() || viewport()->hasFocus()))
        cell.state |= QStyle::State_HasFocus;
    // If the view itself is disabled, its option says so already, and an enabled item must not
    // undo that.
    if (cell.state.testFlag(QStyle::State_Enabled)) {
        const bool enabled = index.flags().testFlag(Qt::ItemIsEnabled);
        cell.state.setFlag(QStyle::State_Enabled, enabled);
        cell.palette.setCurrentColorGroup(enabled ? QPalette::Normal : QPalette::Disabled);
    }
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
    itemDelegate(index)->paint(&painter, cell, index);
}

// Draws on the last pixel of each visible row and column, which paintEvent left out of the cells.
// A row at 0 with height 30 has its cell on pixels 0 to 28 and its line on 29.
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

// The base class keeps its own pressed section to itself, so paintSection needs this copy, which
// mouseReleaseEvent sets back to -1.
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

// Fills the style option by hand, so that the selected state comes from the view. A pressed
// section is drawn sunken whatever its selection; otherwise a partly selected one is on, and one
// selected in full is on and sunken.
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
        // With a label 100 wide, a header margin of 4 and an arrow of 16 beside the text, 100 - 8
        // - 16 = 76 pixels are left; an icon of 16 takes another 20 and leaves 56. The style is
        // given the option here, so icon and arrow must be set before.
        const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
        option.text = option.fontMetrics.elidedText(option.text, textElideMode(), label.width() - margins);
    }
    if (const QVariant brush = data(Qt::ForegroundRole); brush.canConvert<QBrush>())
        option.palette.setBrush(QPalette::ButtonText, qvariant_cast<QBrush>(brush));
    // The painter is the caller's, so its brush origin is put back at the end. A background brush
    // moves it to the section's corner, from which a texture then starts.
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

// Hidden sections do not count as neighbours: if visual 0 is hidden and only 1 and 2 are shown, 1
// is the Beginning and 2 the End. In a right-to-left header a higher visual index lies further
// left, so the directions swap.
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

// Only a neighbour that is selected in full counts. With rows 2 and 4 selected and nothing moved,
// row 3 has both neighbours selected and row 5 only the previous one. Past either end there is no
// neighbour.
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
