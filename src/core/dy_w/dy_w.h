#pragma once

#include "core/rules/print_job.h"
#include "platform/printer.h"
#include "ui_dy.h"

#include <functional>

/// The print dialog (打印): prints the given bills, one page each, with the printer, font, orientation and
/// margins chosen in it.
class MyDy : public QWidget, public Ui_Dy {
    Q_OBJECT

public:
    /// `still_as_shown` fails with an Error if the bills are no longer stored as they were given.
    MyDy(QWidget* parent, PrintData print_data, std::function<void()> still_as_shown);

private:
    void szkj();      ///< sets up the controls
    void load_mrsz(); ///< applies the print defaults
    void xz_pt();     ///< shows the form's picture, turned as it is fed
    void dj_xz_an();  ///< 新增/保存: adds a name to the font list
    void save_default_settings(const QString& printer_name, const QString& font_ys);

    platform::Orientation get_printer_orientation() const;
    /// Printer dots per hundredth of an inch.
    double get_printer_scale();
    PrintJobTable compute_print_data();
    void on_print_clicked();
    void do_print(const PrintJobTable& df_print);

    const PrintData raw_data;
    const std::function<void()> still_as_shown;
    /// The digit column above the boxes, whose text grows to the left.
    const std::optional<QString> msb_je;
    std::optional<double> cached_bfb;
    QString cached_printer_name;
};
