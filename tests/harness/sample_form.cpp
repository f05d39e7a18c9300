/*
 * Draws an invented deposit slip and supplies the template and the bill that fit it. The drawing
 * and `sample_fields` share one coordinate system, hundredths of an inch, and the same constants
 * for the amount boxes, so a box moved in one must be moved in the other. `template_table` turns
 * such fields into a one-row table.
 */
#include "harness/sample_form.h"

#include "core/config.h"

#include <QPainter>

namespace {

// In hundredths of an inch.
constexpr int WIDTH = 700, HEIGHT = 340;
constexpr int BOX_COUNT = 11, BOX_WIDTH = 20, BOXES_RIGHT = 680;

// The size is in the painter's scaled units, so text grows with the resolution: 13 is 0.13 inch at
// any of them.
void write(QPainter& painter, const QRect& place, const QString& text, int size = 13)
{
    QFont font("宋体");
    font.setPixelSize(size);
    painter.setFont(font);
    painter.drawText(place, Qt::AlignCenter, text);
}

void cell(QPainter& painter, const QRect& place, const QString& text = {})
{
    painter.drawRect(place);
    write(painter, place, text);
}

void draw_party(QPainter& painter, int left, const QString& role)
{
    cell(painter, {left, 80, 25, 108}, role);
    // Three rows of 36 fill the 108 of the role's cell.
    int top = 80;
    for (const QString label : {"全　　称", "账　　号", "开户银行"}) {
        cell(painter, {left + 25, top, 65, 36}, label);
        cell(painter, {left + 90, top, 240, 36});
        top += 36;
    }
}

} // namespace

QImage draw_sample_form(int dots_per_inch)
{
    // One unit is one pixel at 100 dots per inch; at 150 the form measures 1050 by 510 pixels.
    const double scale = dots_per_inch / 100.0;
    QImage form(qRound(WIDTH * scale), qRound(HEIGHT * scale), QImage::Format_RGB32);
    form.fill(QColor(255, 253, 246));
    QPainter painter(&form);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(QPen(QColor(176, 58, 46), 0.8));

    write(painter, {0, 10, WIDTH, 34}, "示例银行　进账单", 22);
    write(painter, {305, 52, 20, 20}, "年");
    write(painter, {360, 52, 20, 20}, "月");
    write(painter, {415, 52, 20, 20}, "日");
    write(painter, {580, 52, 100, 20}, "虚构样张", 11);
    draw_party(painter, 20, "付\n款\n人");
    draw_party(painter, 350, "收\n款\n人");

    cell(painter, {20, 188, 90, 52}, "人民币\n（大写）");
    cell(painter, {110, 188, 350, 52});
    // Lowest unit first, one character for each of the `BOX_COUNT` boxes.
    const QString units = "分角元十百千万十百千亿";
    for (int box = 0; box < BOX_COUNT; ++box) {
        // Counts from the right: box 0 starts at 680 - 20 = 660 and box 10 at 460, where the cell
        // to the left ends.
        const int left = BOXES_RIGHT - (box + 1) * BOX_WIDTH;
        cell(painter, {left, 188, BOX_WIDTH, 22}, units.mid(box, 1));
        cell(painter, {left, 210, BOX_WIDTH, 30});
    }
    cell(painter, {20, 240, 90, 40}, "用　　途");
    cell(painter, {110, 240, 350, 40});
    cell(painter, {20, 280, 90, 40}, "备　　注");
    cell(painter, {110, 280, 350, 40});
    cell(painter, {460, 240, 220, 80}, "\n\n　　　　　　开户银行签章");
    painter.end();

    // The image records dots per metre, so 300 per inch becomes 11811.
    form.setDotsPerMeterX(qRound(dots_per_inch / 0.0254));
    form.setDotsPerMeterY(form.dotsPerMeterX());
    return form;
}

TemplateFields sample_fields()
{
    // Positions are those of the drawing: the payer's name at 116,90 falls into the cell that
    // `draw_party` puts at 110,80.
    TemplateFields fields = {
        {"金额栏数", QString::number(BOX_COUNT)},
        {"整体边距", "0,0"},
        {"年", "266,53"},
        {"月", "334,53"},
        {"日", "389,53"},
        {"付款单位", "116,90,14"},
        {"付款账号", "116,126"},
        {"付款银行", "116,162,14"},
        {"收款单位", "446,90,14"},
        {"收款账号", "446,126"},
        {"收款银行", "446,162,14"},
        {"金额", "116,206,,1"},
        {"用途", "116,252,20"},
        {"备注", "116,292"},
    };
    // Runs one past the drawn boxes: box 0 gets 666, box 10 gets 466, and the twelfth entry gets
    // 446, left of them all.
    for (int box = 0; box <= BOX_COUNT; ++box)
        fields[PJ_BT_MONEY[box]] = QString("%1,217").arg(BOXES_RIGHT - (box + 1) * BOX_WIDTH + 6);
    return fields;
}

Table template_table(const QString& bill_type, TemplateFields fields)
{
    fields["票据名称"] = bill_type;
    Row row;
    // Follows `TEMPLATE_COLUMNS`, so that the cells line up with the schema; a column without a
    // field becomes empty text.
    for (const QString& column : TEMPLATE_COLUMNS)
        row.emplace_back(fields.value(column));
    return Table(text_schema(TEMPLATE_COLUMNS), {row});
}

Bill sample_bill(qint64 fen)
{
    // The account numbers begin with zeros, which would be lost if they were ever read as numbers.
    return {SAMPLE_TYPE,
            "青禾商贸",
            QDate::currentDate(),
            fen,
            "青禾商贸有限公司|0000123400005678|示例银行城东支行|000100",
            "远山机械有限公司|0000876500004321|示例银行城西支行|000200",
            "货款",
            "合同0618"};
}
