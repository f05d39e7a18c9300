#pragma once

#include <QHeaderView>
#include <QTableView>

#include <vector>

/// A selection model that knows when all of its selection is the block that the next shift-click replaces,
/// as after a click and a shift-click. Qt keeps that block apart from what earlier clicks fixed, and does
/// not tell which part is which.
class RowSelectionModel : public QItemSelectionModel {
    Q_OBJECT

public:
    explicit RowSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, SelectionFlags command) override;
    void clear() override;
    void reset() override;

    /// False where it cannot be told.
    bool is_all_current() const { return _all_current; }

private:
    bool _all_current = true;
};

/// A table view that paints its selection from a record of its own, one flag for each row. Qt's selection
/// model answers every "is this selected" by going through all of its ranges, and a sort scatters a block
/// of selected rows into a range for each run of them: every painted cell and header section would then
/// search thousands. The selection itself stays the selection model's, and only painting reads the record.
/// It is exact for whole rows; while some range covers part of a row, painting asks the selection model.
///
/// Over a MyModel, it also carries such a selection through a sort by itself. Qt would keep a persistent
/// index for each selected row and sort them, which costs more than the sort.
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
    void _carry_selection(QAbstractItemModel::LayoutChangeHint hint);
    void _put_down_selection();
    void _paint_cell(QPainter& painter, QStyleOptionViewItem cell, const QModelIndex& index) const;
    void _paint_grid(QPainter& painter, const QStyleOptionViewItem& option, const QRect& area, int top,
                     int bottom, int left, int right) const;

    mutable std::vector<bool> _rows; ///< by the model's row
    mutable int _selected_rows = 0;
    mutable bool _stale = true;
    mutable bool _partly = false; ///< some selected range leaves out columns
    std::vector<QMetaObject::Connection> _model_connections;
    /// During a sort, the selected rows by their place in the table as it was given.
    std::vector<bool> _carried;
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
