#include "core/qzb/qzb.h"

#include "core/config.h"
#include "core/rules/coordinates.h"
#include "core/rules/template_checks.h"
#include "core/store/templates.h"
#include "core/widgets/message_boxes.h"
#include "core/widgets/window_setup.h"
#include "support/atomic_file.h"
#include "support/workbook.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>

namespace {

const QString BOX_COUNT = "金额栏数";
constexpr int USUAL_BOX_COUNT = 11; // 分 to 亿
constexpr int STATUS_MS = 3000;

constexpr char FORMAT_HINT[] =
    "坐标格式：5,10或5,10,20或0,10,20,1或5,10,,1或5,10|50,50,10(非负整数,半角逗号,分组符|)\n"
    "格式说明：前2位'左,上'边距,第3位(可略)分行字数,第4位(1,可略)数字转大写中文";
constexpr char INPUT_STYLE[] = R"(
QLineEdit { background-color: #ffffff; padding: 3px; border: 1px solid #ccc; border-radius: 3px; }
QLineEdit:focus { border: 1px solid #4CAF50; }
)";

} // namespace

Qzb::Qzb(QWidget* parent) : QDialog(parent), fields(QStringList{BOX_COUNT} + PJ_BT_NON_MONEY + PJ_BT_MONEY)
{
    setWindowTitle("提取坐标数据");
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    resize(two_thirds_of_screen());
    init_ui();
}

void Qzb::init_ui()
{
    setFont(QFont("Microsoft YaHei", 9));
    auto* main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(5, 5, 5, 5);
    main_layout->setSpacing(5);

    image_label = new ImageLabel;
    image_label->setMinimumHeight(300);
    wire(image_label, &ImageLabel::clicked, this, &Qzb::on_image_clicked);
    main_layout->addWidget(image_label, 2);
    main_layout->addLayout(make_button_row());

    auto* scroll_area = new QScrollArea;
    scroll_area->setWidgetResizable(true);
    scroll_area->setMaximumHeight(450);
    scroll_area->setStyleSheet("QScrollArea { border: none; }");
    scroll_area->setWidget(make_field_grid());
    main_layout->addWidget(scroll_area, 1);

    status_bar = new QStatusBar;
    status_bar->showMessage("就绪");
    main_layout->addWidget(status_bar);
    pass_font_down(*this);
}

QLayout* Qzb::make_button_row()
{
    auto* btn_layout = new QHBoxLayout;
    btn_layout->setSpacing(15);
    btn_layout->addSpacing(15);
    const auto add_button = [&](const QString& text, void (Qzb::*handler)()) {
        auto* button = new QPushButton(text);
        button->setStyleSheet("width: 70px;");
        button->setAutoDefault(false); // Return ends the entry in a field, and presses nothing
        wire(button, &QPushButton::clicked, this, handler);
        btn_layout->addWidget(button);
        return button;
    };
    open_btn = add_button("选择图片", &Qzb::select_image_file);
    save_btn = add_button("保存坐标", &Qzb::save_coordinates);
    clear_btn = add_button("清除坐标", &Qzb::clear_coordinates);
    close_btn = add_button("关闭", &Qzb::accept);
    save_btn->setEnabled(false);
    clear_btn->setEnabled(false);

    zb_gs = new QLabel(FORMAT_HINT);
    zb_gs->setStyleSheet("color: #008B8B;");
    btn_layout->addWidget(zb_gs);
    btn_layout->addStretch();
    return btn_layout;
}

QWidget* Qzb::make_field_grid()
{
    constexpr int cols_per_row = 4;
    auto* form_widget = new QWidget;
    auto* form_layout = new QGridLayout(form_widget);
    form_layout->setSpacing(6);
    form_layout->setContentsMargins(8, 8, 8, 8);

    for (int i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(fields[i]);
        label->setStyleSheet("font-weight: bold; width: 50px;");
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        auto* input = new QLineEdit;
        input->setFixedHeight(28);
        input->setPlaceholderText(fields[i] == BOX_COUNT ? "票据金额分拆栏数(亿为11)"
                                                         : "点击图片获取坐标(支持多组)");
        input->setStyleSheet(INPUT_STYLE);
        wire(input, &QLineEdit::textChanged, this, &Qzb::on_text_changed);
        input_widgets[fields[i]] = input;

        const int row = i / cols_per_row;
        const int column = 2 * (i % cols_per_row);
        form_layout->addWidget(label, row, column, Qt::AlignRight);
        form_layout->addWidget(input, row, column + 1);
        form_layout->setColumnStretch(column + 1, 1);
    }
    form_layout->setRowStretch(form_layout->rowCount(), 1);
    return form_widget;
}

void Qzb::on_text_changed(const QString& text)
{
    auto* input = qobject_cast<QLineEdit*>(sender());
    const QString name = input_widgets.key(input);
    if (text.contains("，"))
        input->setText(QString(text).replace("，", ",")); // comes back here, with the cursor at the end
    else if (text.isEmpty())
        zb_data.remove(name);
    else
        zb_data[name] = text;
}

void Qzb::on_image_clicked(int x, int y)
{
    image_label->add_coord(QString("temp_%1_%2").arg(x).arg(y), x, y);
    // Paints the mark, but leaves the second half of a double click to the modal choice.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    bool chosen = false;
    const QString name = QInputDialog::getItem(this, "选择字段",
                                               QString("点击坐标: (%1, %2)\n请选择对应的字段:").arg(x).arg(y),
                                               fields.mid(1), 0, false, &chosen);
    if (!chosen)
        return;

    const QString group = QString("%1,%2").arg(x).arg(y);
    QLineEdit* input = input_widgets.value(name);
    input->setText(input->text().isEmpty() ? group : input->text() + '|' + group);
    status_bar->showMessage("已为【" + name + "】添加坐标 (" + group + ")", STATUS_MS);
}

void Qzb::select_image_file()
{
    const QString file_path =
        QFileDialog::getOpenFileName(this, "选择图片", {}, "Image files (*.jpg *.jpeg *.png *.bmp)");
    if (!file_path.isEmpty())
        process_image(file_path);
}

void Qzb::process_image(const QString& file_path)
{
    guarded(this, "处理图片失败: ", [&] {
        const QDir folder(ROOT_DIR + '/' + PICTURE_FOLDER);
        make_folder(folder.path());
        // The name becomes the bill type's, which has no blank at either end.
        const QFileInfo chosen(file_path);
        const QString name = chosen.completeBaseName();
        const QFileInfo stored(folder, name.trimmed() + chosen.fileName().mid(name.size()));
        tz_img_dpi_size(file_path, stored.filePath());
        load_and_display_image(stored.filePath());

        img_name = stored.completeBaseName();
        save_btn->setEnabled(true);
        clear_btn->setEnabled(true);
        input_widgets[BOX_COUNT]->clear();
        clear_positions();
        status_bar->showMessage("已加载图片: " + img_name, STATUS_MS);
    });
}

void Qzb::tz_img_dpi_size(const QString& file_path, const QString& output_path)
{
    with_error_prefix("调整图片DPI和大小失败: ", [&] { rescale_picture(file_path, output_path, new_dpi); });
}

void Qzb::load_and_display_image(const QString& file_path)
{
    with_error_prefix("加载图片失败: ",
                      [&] { image_label->setPixmap(QPixmap::fromImage(decode_picture(file_path))); });
}

void Qzb::clear_coordinates()
{
    clear_positions();
    status_bar->showMessage("已清除所有坐标点", 2000);
    notice(this, "已清除所有坐标点");
}

void Qzb::clear_positions()
{
    if (!zb_data.contains(BOX_COUNT))
        input_widgets[BOX_COUNT]->setText(QString::number(USUAL_BOX_COUNT));
    for (const QString& name : fields.mid(1))
        input_widgets[name]->clear();
    image_label->clear_cords();
}

QStringList Qzb::validate_dataframe(const Table& df)
{
    return picked_template_faults(df.record(0));
}

void Qzb::complete_boxes()
{
    const Table row = template_row();
    const QStringList before = to_texts(row.select(PJ_BT_MONEY).row(0));
    const int box_count = parse_box_count(to_text(row.value(0, BOX_COUNT))).value_or(USUAL_BOX_COUNT);
    const QStringList after = complete_digit_boxes(before, box_count);

    int changed = 0;
    for (int i = 0; i < after.size(); ++i) {
        if (after[i] != before[i]) {
            input_widgets[PJ_BT_MONEY[i]]->setText(after[i]);
            ++changed;
        }
    }
    if (changed > 0)
        status_bar->showMessage(QString("已自动计算 %1 个坐标").arg(changed), STATUS_MS);
}

Table Qzb::template_row() const
{
    QHash<QString, QString> texts = {{"票据名称", img_name}, {"整体边距", "0,0"}};
    for (const QString& name : fields)
        texts[name] = zb_data.value(name).trimmed();
    Row row;
    for (const QString& column : TEMPLATE_COLUMNS)
        row.emplace_back(texts[column]);
    return Table(text_schema(TEMPLATE_COLUMNS), {row});
}

void Qzb::save_coordinates()
{
    if (zb_data.keys() == QList{BOX_COUNT} || img_name.isEmpty())
        return warn(this, "警告", "无数据可保存!");

    guarded(this, "坐标数据保存时出错: ", [&] {
        complete_boxes();
        const Table row = template_row();
        if (const QStringList faults = validate_dataframe(row); !faults.isEmpty())
            return alert(this, "数据验证失败", faults.join('\n') + "\n🔺数据未保存！");
        if (find_template(img_name)
            && !confirm(this, QMessageBox::Question, "确认更新",
                        "票据名称 \"" + img_name + "\" 已存在，是否更新？", QMessageBox::Yes))
            return;

        store_template(row);
        const QString copy =
            ROOT_DIR + "/坐标数据_" + QString::number(QDateTime::currentSecsSinceEpoch()) + ".xlsx";
        write_workbook(copy, row);
        Q_EMIT data_saved();
        notice(this, "坐标数据另存至\n\"" + QDir::toNativeSeparators(copy) + "\"以便修改再导入。");
        status_bar->showMessage("数据保存成功", STATUS_MS);
        accept();
    });
}
