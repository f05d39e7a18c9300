#pragma once

#include <QLayout>

/// Places widgets from left to right at their preferred sizes, and starts a new row at the right edge.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int margin = 0, int spacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override { itemList += item; }
    int count() const override { return itemList.size(); }
    QLayoutItem* itemAt(int index) const override { return itemList.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return doLayout(QRect(0, 0, width, 0), true); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    /// Returns the height that the rows take.
    int doLayout(const QRect& rect, bool testOnly) const;

    QList<QLayoutItem*> itemList;
};
