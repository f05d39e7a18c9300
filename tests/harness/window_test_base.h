#pragma once

#include "core/store/templates.h"
#include "harness/checks.h"
#include "harness/user.h"

/// A test that works the real main window.
class InWindow : public InDirectory {
protected:
    /// The displayed rows from top to bottom, in the given columns, joined by "|".
    static QStringList shown(const QTableView* view, const std::vector<int>& columns = {0})
    {
        QStringList rows;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            QStringList cells;
            for (const int column : columns)
                cells += view->model()->index(row, column).data().toString();
            rows += cells.join('|');
        }
        return rows;
    }

    /// Goes to the home page and presses a tile.
    QStringList open(QPushButton* tile)
    {
        w.zt->setCurrentWidget(w.tab0);
        return user.click(tile);
    }

    /// Has openpyxl write the rows, given as a Python list, and returns the file's name.
    static QString workbook(const QString& rows)
    {
        run_python("import openpyxl, datetime\nbook = openpyxl.Workbook()\nfor row in (" + rows
                   + "): book.active.append(row)\nbook.save('导入.xlsx')");
        return "导入.xlsx";
    }

    static QString delete_question(int count)
    {
        return warning_box(QString("确定要删除选中的 %1 条数据吗？\n此操作不可撤销！").arg(count),
                           "确认删除");
    }

    User user;
    MyTamo w;
};
