#pragma once

#include "core/qzb/image_label.h"
#include "support/picture.h"
#include "support/table.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPushButton;
class QStatusBar;

/// The coordinate picker (取坐标): makes a bill type's template from clicks on a scan of its form.
class Qzb : public QDialog {
    Q_OBJECT

public:
    explicit Qzb(QWidget* parent = nullptr);

    /// 金额栏数, the printable fields and the digit columns.
    const QStringList fields;
    /// At this resolution a pixel is a hundredth of an inch, the unit of a template.
    static constexpr Resolution new_dpi = {100, 100};
    QHash<QString, QString> zb_data; ///< the fields that are not empty
    QString img_name;                ///< the picture's name, which becomes the bill type's
    QHash<QString, QLineEdit*> input_widgets;

    ImageLabel* image_label = nullptr;
    QPushButton* open_btn = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* clear_btn = nullptr;
    QPushButton* close_btn = nullptr;
    QLabel* zb_gs = nullptr; ///< explains the coordinate format
    QStatusBar* status_bar = nullptr;

Q_SIGNALS:
    void data_saved();

private:
    void init_ui();
    QLayout* make_button_row();
    QWidget* make_field_grid();

    void on_text_changed(const QString& text);
    void on_image_clicked(int x, int y);
    void select_image_file();
    void process_image(const QString& file_path);
    /// Stores a copy of the picture at `new_dpi`.
    static void tz_img_dpi_size(const QString& file_path, const QString& output_path);
    void load_and_display_image(const QString& file_path);
    void clear_coordinates();
    void clear_positions();
    static QStringList validate_dataframe(const Table& df);
    void complete_boxes();
    Table template_row() const;
    void save_coordinates();
};
