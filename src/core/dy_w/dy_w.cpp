/*
 * Runs the print window: it previews the bill's picture, takes printer, font, size, margins and
 * orientation, and prints one bill per page. The widgets hold the settings, which are first filled
 * from the stored defaults and the given data and then read again when the user prints. A click on
 * print first calls still_as_shown, which stops the run by throwing; then compute_print_data turns
 * the bills into columns of cells, and do_print writes these page by page. Both take the printer's
 * scale from get_printer_scale, so positions and font size agree.
 */
#include "core/dy_w/dy_w.h"

#include "core/config.h"
#include "core/dy_w/page_writer.h"
#include "core/store/print_settings.h"
#include "core/store/templates.h"
#include "core/widgets/message_boxes.h"

#include <QImageReader>

#include <cmath>

namespace {

constexpr double FALLBACK_SCALE = 2.0;

// The digit names run from the lowest up, so index max_cols is the first digit beyond the form's
// boxes: 11 boxes end at 亿 and give 拾亿. There is none for zero, a negative count, or 20 and more.
std::optional<QString> overflow_column(int max_cols)
{
    return max_cols > 0 && max_cols < PJ_BT_MONEY.size() ? std::optional(PJ_BT_MONEY[max_cols])
                                                         : std::nullopt;
}

void set_bounded(QSpinBox* box, qint64 value)
{
    // Clamps in 64 bits before narrowing, so a huge stored value ends at the box's limit and does
    // not wrap round.
    box->setValue(int(std::clamp<qint64>(value, box->minimum(), box->maximum())));
}

} // namespace

// msb_je is computed from raw_data, because print_data has been moved from by then. This relies on
// raw_data being declared before msb_je in the class.
MyDy::MyDy(QWidget* parent, PrintData print_data, std::function<void()> still_as_shown)
    : QWidget(parent, Qt::Window), raw_data(std::move(print_data)), still_as_shown(std::move(still_as_shown)),
      msb_je(overflow_column(raw_data.max_cols))
{
    setupUi(this);
    verticalLayout_6->setContentsMargins(9, 4, 9,
                                         4); // with more, taller fonts push the button into the preview
    szkj();
    wire(dy_dy_an, &QPushButton::clicked, this, &MyDy::on_print_clicked);
    wire(dy_xz_an, &QPushButton::clicked, this, &MyDy::dj_xz_an);
}

void MyDy::szkj()
{
    bq0->setStyleSheet("color:#0096fa;");
    dy_dy_an->setStyleSheet("color:#339966;font-weight: bold;");
    dy_kk_img->setStyleSheet("border:1px;border-style:solid;border-color:#dddddd;");
    dy_kk_zy->setToolTip("可从office、wps中复制");

    dy_kk_dyj->addItems(platform::printer_names());
    dy_kk_zy->addItems(print_fonts());
    // Comes after the lists are filled, since a box that is not editable can only choose a text
    // among its items.
    load_mrsz();
    set_bounded(dy_kk_zbj, raw_data.zbj);
    set_bounded(dy_kk_sbj, raw_data.sbj);
    if (!raw_data.final_data.empty()) {
        dy_zys->setText(QString("共 %1 页").arg(raw_data.final_data.row_count()));
        dy_zys->setStyleSheet("color:#aaaaaa;");
    }
    // Connected after the defaults are loaded, so that ticking a button there does not draw the
    // preview; load_mrsz draws it once itself.
    wire(dy_dxk_h, &QRadioButton::toggled, this, &MyDy::xz_pt);
    wire(dy_dxk_z, &QRadioButton::toggled, this, &MyDy::xz_pt);
}

void MyDy::load_mrsz()
{
    const PrintDefaults defaults =
        read_print_defaults().value_or(PrintDefaults{platform::default_printer_name().value_or("")});
    // A name that is not among the items leaves the first one chosen.
    dy_kk_dyj->setCurrentText(defaults.printer);
    dy_kk_zy->setCurrentText(defaults.font);
    set_bounded(dy_kk_zh, defaults.font_size);
    dy_dxk_h->setChecked(defaults.orientation == "横向");
    dy_dxk_z->setChecked(defaults.orientation == "纵向");
    xz_pt();
}

void MyDy::xz_pt()
{
    try {
        const std::optional<QString> path = find_bill_picture(raw_data.pj_name);
        // Not through QPixmap's cache, which can miss that the picker has replaced the file.
        const QImage picture = path ? QImageReader(*path).read() : QImage();
        if (picture.isNull())
            return dy_kk_img->clear();
        // Turned before it is scaled, so that the fit is worked out for the final shape: in a 400
        // by 400 label, an 800 by 400 picture becomes 400 by 200, or 200 by 400 when turned.
        const QTransform turn = QTransform().rotate(dy_dxk_z->isChecked() ? -90 : 0);
        dy_kk_img->setPixmap(QPixmap::fromImage(
            picture.transformed(turn, Qt::SmoothTransformation)
                .scaled(dy_kk_img->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        dy_kk_img->setAlignment(Qt::AlignCenter);
    } catch (const std::exception& error) {
        warn(this, "错误", error_text(error) + ":无“" + raw_data.pj_name + "”图片！");
    }
}

// The button's own text is the state: 新增 opens the font box for typing, and the next click, on 保存,
// stores what was typed.
void MyDy::dj_xz_an()
{
    dy_kk_zy->setPlaceholderText("可从office中复制");
    if (dy_xz_an->text() == "新增") {
        dy_xz_an->setText("保存");
        dy_kk_zy->setEditable(true);
        dy_kk_zy->setInsertPolicy(QComboBox::NoInsert); // or Return and 保存 would both add the name
        dy_kk_zy->setEditText({});
        dy_kk_zy->setFocus();
        return;
    }

    // Read before the box stops being editable, as afterwards currentText() gives the chosen item
    // and not the typed name.
    const QString face = dy_kk_zy->currentText();
    dy_xz_an->setText("新增");
    dy_kk_zy->setEditable(false);
    if (add_print_font(face))
        dy_kk_zy->addItem(face);
}

void MyDy::save_default_settings(const QString& printer_name, const QString& font_ys)
{
    // As the run has just printed, also when a stored orientation of neither kind left both unticked.
    const bool sideways = get_printer_orientation() == platform::Orientation::Landscape;
    if (dy_fxk_mrsz->isChecked())
        write_print_defaults({printer_name, font_ys, dy_kk_zh->value(), sideways ? "纵向" : "横向"});
}

platform::Orientation MyDy::get_printer_orientation() const
{
    // 纵向 feeds the form sideways, so the device prints in landscape.
    return dy_dxk_z->isChecked() ? platform::Orientation::Landscape : platform::Orientation::Portrait;
}

double MyDy::get_printer_scale()
{
    // The scale is kept for the last printer asked, and a change of name asks again. A failure is
    // not kept, so the next call tries the printer once more.
    const QString name = dy_kk_dyj->currentText();
    if (cached_bfb && name == cached_printer_name)
        return *cached_bfb;
    try {
        cached_bfb = printer_scale(platform::Printer(name).resolution());
        cached_printer_name = name;
        return *cached_bfb;
    } catch (const std::exception&) {
        return FALLBACK_SCALE;
    }
}

PrintJobTable MyDy::compute_print_data()
{
    return make_print_job(raw_data,
                          {dy_kk_zh->value(), get_printer_scale(), dy_kk_zbj->value(), dy_kk_sbj->value()});
}

void MyDy::on_print_clicked()
{
    // What goes onto a bank's form must be what the files hold: another running copy may have changed it.
    if (!guarded(this, {}, [&] {
            still_as_shown();
            // Returning true lets guarded's result tell a finished check from one that threw.
            return true;
        }))
        return;
    guarded(this, "打印失败:\n", [&] {
        const PrintJobTable df_print = compute_print_data();
        // The order of the two tests matters, since front() needs at least one column. No cells in
        // the first column means no pages.
        if (df_print.empty() || df_print.front().cells.empty())
            return warn(this, "提示", "计算打印数据失败！");
        do_print(df_print);
    });
}

void MyDy::do_print(const PrintJobTable& df_print)
{
    const QString printer_name = dy_kk_dyj->currentText();
    const QString font_ys = dy_kk_zy->currentText();
    // For example, size 12 at the fallback scale of 2.0 gives 24.
    const int font_zh = int(std::lrint(dy_kk_zh->value() * get_printer_scale()));

    platform::Printer printer(printer_name);
    printer.set_orientation(get_printer_orientation());
    platform::PrintDocument document(printer, "打印文档");
    PageWriter writer(document, font_ys, font_zh);
    // The first column sets the number of pages, so every other column must have at least as many
    // cells.
    for (size_t page = 0; page < df_print.front().cells.size(); ++page) {
        document.start_page();
        for (const PrintColumn& column : df_print) {
            // Caught for each cell, so that one failure is reported and the rest of the page is
            // still printed.
            try {
                writer.write(column.cells[page], msb_je && column.name.startsWith(*msb_je));
            } catch (const std::exception& error) {
                notice(this, "打印错误: " + error_text(error));
            }
        }
    }
    document.end();

    // Reached only when the document has ended without an exception, so a broken run leaves the
    // stored defaults as they were.
    save_default_settings(printer_name, font_ys);
    notice(this, "打印完成！");
}
