#pragma once

#include <QHeaderView>
#include <QTableView>

#include <optional>
#include <vector>

class MyModel;

/// A selection model that keeps a selection of whole rows of a MyModel in a record of its own, a flag for
/// each row: for what earlier clicks fixed, and for the block that the next shift-click replaces. Qt would
/// keep both as lists of ranges, and compare and merge those pair by pair on every click: once a sort has
/// scattered a block into thousands of runs, a shift-click would take seconds. Qt is given only the sum,
/// as one list, so that all that it is asked stays linear, and the record answers as Qt would have.
/// It also carries the selection through a sort itself, where Qt would keep a persistent index for each
/// selected row. A range that leaves out columns hands the selection back to Qt, until one that clears it.
class RowSelectionModel : public QItemSelectionModel {
    Q_OBJECT

public:
    explicit RowSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void reset() override;

    /// Until the next select or let_go, Qt holds only this row, if it is selected: enough for Qt's own test
    /// of whether it is, which goes through every selected row.
    void hold_only(int row);
    void let_go();

private:
    /// The first and the last row of each range.
    using Runs = std::vector<std::pair<int, int>>;
    /// Nothing if Qt must take the selection itself: a range leaves out columns or belongs to another model.
    std::optional<Runs> _whole_rows(const QItemSelection& selection, SelectionFlags command) const;
    int _row_count() const;
    void _start_afresh();
    /// Takes the command into the record.
    void _take(const Runs& rows, SelectionFlags command);
    /// Gives Qt the fixed rows and the block as it would hold them, and leaves the rest to it.
    void _hand_back();
    /// Gives Qt the sum of the fixed rows and the block, and tells what changed if `announce`.
    void _show(bool announce);
    void _lift();
    void _put_down();

    const MyModel* _rows_model = nullptr;
    bool _exact = false;                         ///< whether the record holds the selection, or Qt
    std::vector<bool> _fixed, _block, _selected; ///< by row; the block taken with `_command`
    SelectionFlags _command = NoUpdate;
    QItemSelection _shown; ///< what Qt was given, so that a range that stays is not made again
    /// During a sort, the fixed rows and the block by their place in the table as it was given.
    std::vector<bool> _lifted_fixed, _lifted_block;
    bool _lifted = false;
    bool _holding_one = false;
};

/// A table view that paints its selection from a record of its own, one flag for each row. Qt's selection
/// model answers every "is this selected" by going through all of its ranges, and a sort scatters a block
/// of selected rows into a range for each run of them: every painted cell and header section would then
/// search thousands. The selection itself stays the selection model's, and only painting reads the record.
/// It is exact for whole rows; while some range covers part of a row, painting asks the selection model.
/// Its selection model is a RowSelectionModel.
class RowSelectionView : public QTableView {
    Q_OBJECT

public:
    explicit RowSelectionView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void setSelectionModel(QItemSelectionModel* selection_model) override;
    void reset() override;

    /// As the selection model answers, for a cell of the table.
    bool is_selected(const QModelIndex& index) const;
    /// Whether all cells of the row or column are selected or, with `partly`, some cell.
    bool section_is_selected(Qt::Orientation orientation, int section, bool partly = false) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void _forget() const { _stale = true; }
    void _rebuild() const;
    /// False if the record cannot answer, and the selection model must.
    bool _by_rows() const;
    void _mark(const QItemSelection& ranges, bool selected) const;
    void _paint_cell(QPainter& painter, QStyleOptionViewItem cell, const QModelIndex& index) const;
    void _paint_grid(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, int top,
                     int bottom, int left, int right) const;

    mutable std::vector<bool> _rows; ///< by the model's row
    mutable int _selected_rows = 0;
    mutable bool _stale = true;
    mutable bool _partly = false; ///< some selected range leaves out columns
    std::vector<QMetaObject::Connection> _model_connections;
    QPersistentModelIndex _hovered;
};

/// A header of a RowSelectionView, which shows the selected rows and columns from the view's record.
class RowSelectionHeader : public QHeaderView {
    Q_OBJECT

public:
    RowSelectionHeader(Qt::Orientation orientation, RowSelectionView& view);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override;
    bool event(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool _is_selected(int section) const;
    QStyleOptionHeader::SectionPosition _position(int visual) const;
    QStyleOptionHeader::SelectedPosition _selected_position(int visual) const;

    const RowSelectionView& _view;
    int _hovered = -1;
    int _pressed = -1;
};
