/*
 * Works out where the program's folders and data files lie, finds the year files, and holds the
 * fixed texts and the coordinate pattern. The public path names are references into one private
 * struct, whose strings are empty until initialise_settings fills them, so that call must come
 * before any use of a path. The year functions build on each other: get_all_years reads the
 * folder, years_in_range narrows its result, and get_data_y_files turns that into paths. year_file
 * is the one place that forms a year's file name.
 */
#include "core/config.h"

#include "support/atomic_file.h"
#include "support/feather.h"
#include "support/text.h"

#include <QDir>

#include <limits>

namespace {

// initialise_settings fills these by position, so a field added or moved here must be added or
// moved there too.
struct {
    QString root, data, yearly, payers, payees, drawers, templates, fonts, print_defaults;
} paths;

} // namespace

// As references, these show the paths as soon as they are set. A copy made during static
// initialisation would stay empty.
const QString& ROOT_DIR = paths.root;
const QString& DATA_DIR = paths.data;
const QString& DATA_Y_DIR = paths.yearly;
const QString& FK_DW_FILE = paths.payers;
const QString& SK_DW_FILE = paths.payees;
const QString& CP_DW_FILE = paths.drawers;
const QString& ZF_ZB_FILE = paths.templates;
const QString& FONT_FILE = paths.fonts;
const QString& MR_SZ_FILE = paths.print_defaults;

// Accepts 5,10 and 5,10,,1 and 5,10|50,50,10, but not a lone 5 or a trailing |. With Unicode
// properties on, \d also matches the digits of other scripts.
const QRegularExpression
    RE_ZB_FORMAT(QRegularExpression::anchoredPattern(
                     R"(^\d+,\d+(?:,\d*)?(?:,\d*)?(?:,\d*)?(?:\|\d+,\d+(?:,\d*)?(?:,\d*)?(?:,\d*)?)*$)"),
                 QRegularExpression::UseUnicodePropertiesOption);

const QString BBH = CORVANE_VERSION;

const QString BUT_STYLE = R"(
QPushButton { border: 1px solid #46B2B4; background-color: transparent; border-radius: 3px; padding: 4px; }
QPushButton:hover { color: #0078D7; border: 1px solid #0078D7; background-color: #E0F0FF; }
QMessageBox QPushButton { min-width: 56px; min-height:14px; }
QInputDialog QPushButton { min-width: 56px; min-height:14px; }
QPushButton#BF:hover { color: #D35E60; border: 1px solid #C4D5C1; background-color: #C4D5C1; }
QPushButton#HF:hover { color: #228855; border: 1px solid #F5E6C8; background-color: #F5E6C8; }
)";

// The picture names are those that docs/make_pictures.cpp writes, so a renaming has to be made in
// both.
const QString HTML_TUTORIAL = R"html(
<h2>添加票据操作教程</h2>
<h3>★★★须知★★★</h3>
<h3>1.“图片名称”即“票据名称”；</h3>
<h3>2.坐标值可手动测量【边距=测量值(英寸)x100(图片DPI值)】或图上点击获得；坐标原点为左上角；</h3>
<h3>3.坐标值格式：5,10或5,10,20或5,10,20,1或5,10,,1(半角逗号分隔)-前2位"左,上"边距,第3位字符串分行字数(太长分2行显示),第4位(默认1)数字转大写；</h3>
<h3>4.字符串需重复显示：需多组坐标数据，用|分开,如5,10|50,50,10；</h3>
<h3>5.字段坐标值为空表示字符不显示，0,0表示显示在原点(左上角)；</h3>
<h3>6.金额栏数：指票据小写分列栏数。坐标值多填一位，以便金额溢出时显示,即最高位为“千万”(10位)，“亿”位须有坐标值；</h3>
<br><img src="./res/manual_imgs/0.1.jpg"><img src="./res/manual_imgs/0.2.jpg">
<h3>7.特殊字段'备注'：字符串中'|'则根据坐标分组情况进行分列显示：</h3>
<h3>字符串 + 坐标值 -&gt; 结果</h3>
<h3>|A + c1|c2 -&gt; ''(c1),A(c2)</h3>
<h3>A|B|C + c1 -&gt; A|B|C(c1)</h3>
<h3>A|B|C + c1|c2 -&gt; A(c1),B|C(c2)</h3>
<h3>A|B|C|D + c1|c2 -&gt; A(c1),B|C|D(c2)</h3>
<h3>A|B + c1|c2|c3 -&gt; A(c1),B(c2),B(c3)</h3>
<h3>A|B|C + c1|c2|c3 -&gt; A(c1),B(c2),C(c3)</h3>
<h3>▲▲▲图上取坐标值步骤▲▲▲</h3>
<h3>1.扫描票据为图片,并命名为*.jpg(如:工行进账单.jpg);</h3>
<h3>2.打开【字符坐标】界面,单击右上角『图上取坐标』按钮,打开"提取坐标数据"；</h3>
<br><img src="./res/manual_imgs/2.1.png">
<br><img src="./res/manual_imgs/2.2.png">
<h3>3.单击"选择图片"，选择"工行进账单.jpg"并『打开』；在图片上点击需显示/打印所有字符串位置(同一字符串可多组坐标)获取坐标值；小写金额分列坐标可取两个,其它自动计算；数据保存时另存为xlsx文件；</h3>
<br><img src="./res/manual_imgs/3.1.png">
<br><img src="./res/manual_imgs/3.2.png">
<br><img src="./res/manual_imgs/3.3.png">
<h3>4.坐标数据直接修改；</h3>
<br><img src="./res/manual_imgs/4.png">
<h3>5.批量修改数据并导入。</h3>
<br><img src="./res/manual_imgs/5.1.png">
<br><img src="./res/manual_imgs/5.2.png">
<br><img src="./res/manual_imgs/5.3.png">
<br><img src="./res/manual_imgs/5.4.png">
)html";

void initialise_settings(const QString& program_directory)
{
    // Made absolute, so that a later change of the working directory does not move the data.
    const QDir root(QDir(program_directory).absolutePath());
    const QDir data(root.filePath("data"));
    paths = {root.path(),
             data.path(),
             data.filePath("yearly"),
             data.filePath("fk_dw.feather"),
             data.filePath("sk_dw.feather"),
             data.filePath("cp_dw.feather"),
             data.filePath("zf_zb.feather"),
             data.filePath("font.feather"),
             data.filePath("mr_sz.feather")};
    make_folder(DATA_Y_DIR);
}

QString year_file(const QString& folder, int year)
{
    return folder + "/data_" + QString::number(year) + ".feather";
}

std::vector<int> get_all_years()
{
    std::vector<int> years;
    // Windows may mark a year file hidden, and its records are the user's all the same.
    for (const QFileInfo& file :
         QDir(DATA_Y_DIR).entryInfoList({"data_*.feather"}, QDir::AllEntries | QDir::Hidden)) {
        // Takes data_2024.feather to data_2024 and then to 2024. A name whose rest is not an
        // integer is skipped.
        QString stem = file.completeBaseName();
        const auto year = stem.startsWith("data_") ? parse_integer(stem.remove("data_")) : std::nullopt;
        // A number too large for int is left out, since the cast would turn it into a different
        // year.
        if (year && std::abs(*year) <= std::numeric_limits<int>::max())
            years.push_back(int(*year));
    }
    // years_in_range takes the first and last elements as the earliest and latest year, and order
    // by name would put 10000 before 2024.
    std::ranges::sort(years);
    return years;
}

std::vector<int> years_in_range(std::optional<int> start_year, std::optional<int> end_year)
{
    std::vector<int> years = get_all_years();
    if (years.empty())
        return years;
    // For files of 2021, 2023 and 2024, a start of 2023 alone gives 2023, an end of 2023 alone
    // gives 2021 and 2023, and bounds in reverse order work like ordered ones. The return above
    // keeps front() and back() off an empty list.
    const int start = start_year.value_or(years.front());
    const int end = end_year.value_or(start_year.value_or(years.back()));
    std::erase_if(years,
                  [&](int year) { return year < std::min(start, end) || year > std::max(start, end); });
    return years;
}

QStringList get_data_y_files(std::optional<int> start_year, std::optional<int> end_year)
{
    QStringList files;
    for (const int year : years_in_range(start_year, end_year))
        files += year_file(DATA_Y_DIR, year);
    return files;
}

void add_data_file(int year)
{
    // The check keeps an existing year's records from being overwritten by an empty table.
    if (const QString path = year_file(DATA_Y_DIR, year); !QFileInfo::exists(path))
        write_feather(path, Table(DATA_BT_SCHEMA));
}
