// Makes res/icos, res/manual_imgs and docs/pictures, by working the real window on a fictitious form.

#include "core/config.h"
#include "core/dy_w/dy_w.h"
#include "core/qzb/qzb.h"
#include "core/store/templates.h"
#include "harness/program_directory.h"
#include "harness/sample_form.h"
#include "harness/user.h"
#include "support/atomic_file.h"
#include "support/workbook.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QPainter>
#include <QScopeGuard>
#include <QTest>

namespace {

// The paths end in a slash because file names are appended to them directly, as in ICONS +
// "png.png".
const QString ICONS = SOURCE_DIR "/res/icos/";
const QString TUTORIAL = SOURCE_DIR "/res/manual_imgs/";
const QString README = SOURCE_DIR "/docs/pictures/";
const QColor GREEN(0x33, 0x99, 0x66), POINTER(0, 102, 255);

// Throws when the image cannot be written, so a run never ends quietly with an old or absent
// picture. QImage picks the format from the suffix, and -1 means that format's default quality.
void save(const QImage& picture, const QString& path)
{
    if (!picture.save(path, nullptr, path.endsWith(".jpg") ? 90 : -1))
        throw std::runtime_error("cannot write " + path.toStdString());
}

QImage draw_icon(const std::function<void(QPainter&)>& draw)
{
    QImage icon(64, 64, QImage::Format_ARGB32);
    // A new QImage holds uninitialised memory, so without this fill the parts that draw leaves out
    // would show random pixels.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    painter.end();
    return icon;
}

void draw_icons()
{
    const QImage bill = draw_icon([](QPainter& painter) {
        painter.setPen(QPen(GREEN.darker(130), 4));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(3, 8, 58, 48, 7, 7);
        painter.setPen(QPen(GREEN, 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLines(QVector<QLine>{{39, 22, 52, 22}, {39, 32, 52, 32}, {39, 42, 52, 42}});
        painter.setPen(QPen(QColor(211, 94, 96), 4, Qt::SolidLine, Qt::RoundCap));
        // The strokes make a ¥: two arms that meet at (21,30), a stem down to 46, and bars at 32
        // and 39.
        painter.drawLines(QVector<QLine>{
            {13, 19, 21, 30}, {29, 19, 21, 30}, {21, 30, 21, 46}, {13, 32, 29, 32}, {13, 39, 29, 39}});
    });
    save(bill, ICONS + "png.png");
    save(bill, ICONS + "ico.ico");
    save(draw_icon([](QPainter& painter) {
             painter.setPen(QPen(GREEN, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             painter.drawPolyline(QPolygon({{8, 36}, {8, 56}, {56, 56}, {56, 36}}));
             painter.drawPolyline(QPolygon({{18, 21}, {32, 7}, {46, 21}}));
             painter.drawLine(32, 8, 32, 41);
         }),
         ICONS + "export.png");
}

/// The form with the measurements of one field, and its digit boxes counted.
void explain_form()
{
    // Draws on the whole form, then cuts out part, so draw works in form coordinates. At 100 dots
    // per inch these are the template's own units: pixel 116 is the 1.16 inches in the label.
    const auto annotate = [](const QRect& part, const QString& name,
                             const std::function<void(QPainter&)>& draw) {
        QImage form = draw_sample_form(100);
        QPainter painter(&form);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(POINTER, 2));
        painter.setFont(QFont("黑体", 10, QFont::Bold));
        draw(painter);
        painter.end();
        // The cut-out lies at (1,1), with its frame in the ring of pixels around it. A part 425
        // wide gives an image 441 wide: 427 for the framed part, and the remaining 14 stay white
        // on the right.
        QImage framed(part.size() + QSize(16, 2), QImage::Format_RGB32);
        framed.fill(Qt::white);
        // begin() resets the painter, so the frame is drawn in the default thin black pen and not
        // in the blue one set above.
        painter.begin(&framed);
        painter.drawImage(QPoint(1, 1), form, part);
        painter.drawRect(QRect({}, part.size() + QSize(1, 1)));
        painter.end();
        save(framed, TUTORIAL + name);
    };
    annotate({0, 0, 425, 190}, "0.1.jpg", [](QPainter& painter) {
        painter.drawEllipse(QPoint(0, 0), 6, 6);
        painter.drawText(10, 18, "原点 0,0");
        painter.drawLines(QVector<QLine>{{0, 90, 116, 90}, {116, 0, 116, 90}});
        painter.drawText(6, 74, "左 1.16 英寸");
        painter.drawText(122, 62, "上 0.90 英寸");
        painter.drawText(120, 106, "付款单位 116,90");
    });
    annotate({370, 150, 330, 190}, "0.2.jpg", [](QPainter& painter) {
        painter.drawRect(460, 210, 220, 30);
        // Counts from the right, since the lowest digit stands there: box 1 starts at 660 and box
        // 11 at 660 - 200 = 460, the left edge of the rectangle above.
        for (int box = 0; box < 11; ++box)
            painter.drawText(QRect(660 - 20 * box, 210, 20, 30), Qt::AlignCenter, QString::number(box + 1));
        painter.drawText(525, 260, "金额栏数 = 11");
        painter.setPen(QPen(POINTER, 1, Qt::DashLine));
        painter.drawRect(438, 210, 20, 30);
        painter.drawText(380, 260, "多填一位：拾亿");
    });
}

/// The window as it stands, with frames around the given widgets.
QImage photograph(QWidget& window, const QWidgetList& pointed_at = {})
{
    // Runs the event loop for a moment, so that pending layouts and repaints are done before the
    // window is grabbed.
    QTest::qWait(50);
    QImage picture = window.grab().toImage();
    QPainter painter(&picture);
    painter.setPen(Qt::gray);
    // An outline reaches one pixel beyond its rectangle's size on the right and below, so without
    // the adjustment those two edges would fall outside the picture.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::red, 2));
    // mapTo needs each widget to be a descendant of the window. The frame starts 3 pixels outside
    // the widget, hence the 6 added to its size.
    for (const QWidget* widget : pointed_at)
        painter.drawRect(QRect(widget->mapTo(&window, QPoint(-3, -3)), widget->size() + QSize(6, 6)));
    painter.end();
    return picture;
}

/// A dialog over its window, under the title that a window manager would give it.
QImage photograph_over(QWidget& window, QDialog& dialog)
{
    QImage picture = photograph(window);
    const QImage front = photograph(dialog);
    // Centres the dialog and keeps it clear of the lower edge. In a window of 900 by 480, a dialog
    // of 560 by 280 gets its title at (170,140) and is drawn from 163 to 443, which leaves 37
    // pixels below.
    const QRect title((picture.width() - front.width()) / 2, picture.height() - front.height() - 60,
                      front.width(), 24);
    QPainter painter(&picture);
    painter.fillRect(title, Qt::darkGray);
    painter.setPen(Qt::white);
    painter.drawText(title, Qt::AlignCenter, dialog.windowTitle());
    painter.drawImage(title.bottomLeft(), front);
    painter.end();
    return picture;
}

/// Photographs the next dialog of this kind.
template <typename Dialog>
void photograph_next(User& user, QWidget& window, const QString& name)
{
    // The handler replaces the one before it and stays set after its picture. The cast is tested
    // first, so a dialog of another kind does not use up the one shot, and once taken is true the
    // window is not touched again.
    user.on_dialog = [&window, name, taken = false](QDialog& dialog) mutable {
        if (!qobject_cast<Dialog*>(&dialog) || std::exchange(taken, true))
            return;
        if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
            // This is the object name of the line edit in Qt's own file dialog, so a native dialog
            // would not have it. Cutting the text to the file name keeps the folder's path out of
            // the picture, and the sidebar below loses the home folder.
            auto* input = files->findChild<QLineEdit*>("fileNameEdit");
            input->setText(QFileInfo(input->text()).fileName());
            files->setSidebarUrls({QUrl("file:")});
            files->resize(560, 280);
        }
        save(photograph_over(window, dialog), TUTORIAL + name);
    };
}

/// The workbook's first columns, laid out as a spreadsheet program would show them.
QImage draw_sheet(const Table& sheet, const QPoint& changed_cell)
{
    constexpr int WIDTH = 82, HEIGHT = 26, COLUMNS = 10;
    QImage picture(30 + WIDTH * COLUMNS + 1, HEIGHT * (sheet.row_count() + 2) + 1, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Column -1 is the strip of row numbers and row -1 the strip of letters. Row 0 holds the
    // column names, so record r stands in row r + 1; changed_cell counts in the same way.
    const auto cell = [&](int column, int row, const QString& text) {
        const QRect place(column < 0 ? 0 : 30 + column * WIDTH, (row + 1) * HEIGHT, column < 0 ? 30 : WIDTH,
                          HEIGHT);
        painter.setPen(Qt::gray);
        painter.setBrush(row < 0 || column < 0                 ? QColor(235, 235, 235)
                         : QPoint(column, row) == changed_cell ? Qt::yellow
                                                               : Qt::white);
        painter.drawRect(place);
        painter.setPen(Qt::black);
        painter.drawText(place, Qt::AlignCenter, text);
    };
    // Runs up to and including row_count() because of the row of names. Two records make three
    // rows numbered 1 to 3, and with the strip of letters the picture is 4 * 26 + 1 = 105 pixels
    // high.
    for (int row = 0; row <= sheet.row_count(); ++row) {
        cell(-1, row, QString::number(row + 1));
        for (int column = 0; column < COLUMNS; ++column) {
            cell(column, -1, QChar('A' + column));
            cell(column, row, row == 0 ? sheet.column_name(column) : to_text(sheet.value(row - 1, column)));
        }
    }
    painter.end();
    return picture;
}

void show_picker(User& user, Qzb& picker)
{
    picker.resize(900, 620);
    save(photograph(picker, {picker.open_btn}), TUTORIAL + "2.2.png");
    photograph_next<QFileDialog>(user, picker, "3.1.png");
    // The answer is given before the click, because the click is what brings up the dialog that
    // needs it.
    user.choosing("工行进账单.jpg").click(picker.open_btn);

    const TemplateFields places = sample_fields();
    // Of the digit boxes only 分 and 亿 are clicked, as the tutorial tells the user that two are
    // enough and the others are calculated.
    for (const QString name :
         {"年", "月", "日", "付款单位", "付款账号", "收款单位", "收款账号", "金额", "分", "亿", "用途"}) {
        const QStringList place = places[name].split(',');
        // Turns a template place into a point on the label. At a scale of 0.5 the place 116,90
        // becomes (58,45), to which the click adds the label's offset.
        const QPointF shown = QPointF(place[0].toInt(), place[1].toInt()) * picker.image_label->scale_factor;
        // Set only for the last name, so the picture is taken after the ten other places have been
        // clicked.
        if (name == "用途")
            photograph_next<QInputDialog>(user, picker, "3.2.png");
        user.choosing(name).click(picker.image_label, picker.image_label->offset + shown.toPoint());
    }
    photograph_next<QMessageBox>(user, picker, "3.3.png");
    user.click(picker.save_btn);
}

void show_templates(User& user, MyTamo& w)
{
    w.resize(900, 300);
    user.click(w.t0_an_zfzb);
    save(photograph(w, {w.t4_an_qzb}), TUTORIAL + "2.1.png");
    user.in_picker([&](Qzb& picker) { show_picker(user, picker); }).click(w.t4_an_qzb);

    user.click(w.t4_an_xg);
    user.click_cell(w.t4_bgk, 0, TEMPLATE_COLUMNS.indexOf("年"));
    // Turns a place such as 5,10 into 5,10,,1: the third part, characters per line, stays empty,
    // and the fourth asks for capitals.
    user.type(w.t4_kk_cs, w.t4_kk_cs->text() + ",,1");
    save(photograph(w, {w.t4_an_xg, w.t4_yc_rq}), TUTORIAL + "4.png");
    user.click(w.t4_an_xg);

    save(photograph(w, {w.t4_an_dc}), TUTORIAL + "5.1.png");
    user.choosing("字符坐标.xlsx").click(w.t4_an_dc);
    // Makes the exported workbook differ in two ways that the pictures can show: a changed 整体边距 in
    // the first record, and the sample's rows at the end. The changed cell is column 2, row 1 in
    // draw_sheet's count.
    const Table edited = read_first_sheet("字符坐标.xlsx")
                             .table(TEMPLATE_COLUMNS)
                             .with_value(0, "整体边距", QString("5,8"))
                             .appended(template_table(SAMPLE_TYPE));
    write_workbook("字符坐标.xlsx", edited);
    save(draw_sheet(edited, {2, 1}), TUTORIAL + "5.2.png");

    w.resize(900, 480);
    // Only one dialog handler can be set at a time, so the same import runs twice: first for the
    // file dialog, then for the message box, which thus belongs to the second import.
    photograph_next<QFileDialog>(user, w, "5.3.png");
    user.choosing("字符坐标.xlsx").click(w.t4_an_dr);
    w.resize(900, 360);
    photograph_next<QMessageBox>(user, w, "5.4.png");
    user.choosing("字符坐标.xlsx").click(w.t4_an_dr);
}

void show_printing(User& user, MyTamo& w)
{
    w.resize(1180, 400);
    w.zt->setCurrentWidget(w.tab0);
    user.click(w.t0_an_sjlr);
    // The first pair is spelled out because the list takes its element type from it, and bare
    // braces have none. The amounts are in fen: 10304567 is 103,045.67.
    for (const auto& [fen, purpose] : {std::pair(86000, "运费"), {2500050, "设备租金"}, {10304567, "货款"}}) {
        Bill bill = sample_bill(fen);
        bill.purpose = purpose;
        enter_bill(user, w, bill);
        user.click(w.t1_an_bc);
    }
    user.click_cell(w.t1_bgk, 0);
    save(photograph(w), README + "records.png");

    user.click(w.t1_an_dy);
    user.click(w.dy_window->dy_dy_an);
    const QString pdf = QDir("printed").entryInfoList(QDir::Files).at(0).filePath();
    // The resolution must equal that of the form drawn below, or print and form would not line up.
    // With -singlefile the output is named page.png, without a page number.
    run_program("pdftoppm", {"-r", "150", "-png", "-singlefile", pdf, "page"});
    QImage form = draw_sample_form(150);
    QPainter painter(&form);
    // Multiplying leaves the form visible under the white of the printed page, while black print
    // stays black.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.drawImage(0, 0, QImage("page.png"));
    painter.end();
    save(form, README + "printed-bill.png");
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before all drawing, since text on a QImage needs the fonts that a QGuiApplication sets
    // up.
    const auto app = create_offscreen_application(argc, argv);
    draw_icons();
    explain_form();

    // The folder's name shows in the pictures.
    const QString folder = QDir::tempPath() + "/Corvane";
    // mkdir fails when the folder exists already. The guard below is set only after this check, so
    // it removes no folder that the run did not make itself.
    if (!QDir().mkdir(folder))
        throw std::runtime_error(folder.toStdString() + " is in the way");
    const auto clear_away = qScopeGuard([&] { remove_path(folder); });
    enter_program_directory(folder);
    make_folder("res");
    // Lets the window find the icons drawn above under its own relative path. From here on
    // relative names lie in the temporary folder.
    QFile::link(ICONS, "res/icos");
    save(draw_sample_form(300), "工行进账单.jpg");

    User user;
    MyTamo w;
    show_templates(user, w);
    show_printing(user, w);
}
