/*
 * Drives the print dialog through the main window and checks what comes out, as a PDF or as a
 * message. The Printing fixture stores a template and bills, opens the dialog and prints; the
 * result is read back with pdftotext for words and their places, and with pdftoppm for ink. A
 * click returns the message boxes it raised, which the tests compare. PrintServer gives the test
 * that needs a real queue a CUPS server apart from the machine's own.
 */
#include "core/dy_w/dy_w.h"
#include "core/store/print_settings.h"
#include "harness/window_test_base.h"

#include <QTest>

#include <cups/cups.h>

namespace {

const QString DONE = info_box("打印完成！");
constexpr int CELL = 16; // the dialog's character height; all lengths here are hundredths of an inch

struct Word {
    QString text;
    QRectF box;
};

struct Page {
    QSize size;
    std::vector<Word> words;
};

// Words go to the page opened last, as pdftotext nests them in their page. Normalisation KC turns
// most radicals back into ordinary characters; ⻆ has no such mapping and is replaced by hand.
std::vector<Page> read_pdf(const QString& path)
{
    std::vector<Page> pages;
    for (QXmlStreamReader xml(run_program("pdftotext", {"-bbox", path, "-"})); !xml.atEnd(); xml.readNext()) {
        // pdftotext reports points, 72 to the inch, so dividing by 0.72 gives hundredths of an
        // inch: A4's 595 points become 826.
        const auto length = [&](const char* name) { return xml.attributes().value(name).toDouble() / 0.72; };
        if (xml.isStartElement() && xml.name() == "page")
            pages.push_back({{qRound(length("width")), qRound(length("height"))}, {}});
        if (xml.isStartElement() && xml.name() == "word") {
            // The box must be taken first: readElementText() moves the reader on to the end tag,
            // which has no attributes.
            const QRectF box(QPointF(length("xMin"), length("yMin")),
                             QPointF(length("xMax"), length("yMax")));
            // A glyph that also draws a radical comes back as the radical.
            const QString text =
                xml.readElementText().normalized(QString::NormalizationForm_KC).replace("⻆", "角");
            pages.back().words.push_back({text, box});
        }
    }
    return pages;
}

/// The box around all ink on the first page.
QRectF ink_of(const QString& pdf)
{
    // At 400 dots per inch, four pixels make one hundredth of an inch, hence the 0.25 at the end.
    // Each call overwrites page.png.
    run_program("pdftoppm", {"-r", "400", "-gray", "-png", "-singlefile", pdf, "page"});
    QImage page = QImage("page.png").convertToFormat(QImage::Format_Grayscale8);
    QRect ink;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0, width = page.width(); x < width; ++x) {
            // Uniting with a null QRect gives the other one, so the first dark pixel starts the
            // box. A blank page leaves it empty.
            if (line[x] < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return QTransform::fromScale(0.25, 0.25).mapRect(QRectF(ink));
}

/// A CUPS server of the test's own, whose queues print to nowhere and keep their jobs' files.
class PrintServer {
public:
    // Writes the configuration, starts cupsd in the foreground and waits up to a minute for its
    // socket to appear, so that queues can be added as soon as the object exists.
    PrintServer()
    {
        // As root the server runs its helpers as another user, who must be able to get in.
        QFile::setPermissions(_folder.path(), QFile::Permissions(0x7755));
        make_folder(_folder.filePath("spool"));
        // PreserveJobFiles keeps the printed files for jobs() to find. The policy asks for no
        // login, so lpadmin can run unattended.
        write_file(_folder.filePath("cupsd.conf"),
                   ("Listen " + _socket
                    + "\nPreserveJobFiles Yes\nBrowsing No\nDefaultAuthType None\n"
                      "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                       .toUtf8());
        // FileDevice permits the file: address that add_queue() gives its printer. State, cache
        // and logs stay in the temporary folder.
        write_file(
            _folder.filePath("files.conf"),
            QString("FileDevice Yes\nServerRoot %1\nRequestRoot %1/spool\nTempDir %1/spool\nCacheDir %1\n"
                    "StateDir %1\nAccessLog %1/log\nErrorLog %1/log\nPageLog %1/log\nPrintcap %1/printcap\n")
                .arg(_folder.path())
                .toUtf8());
        _server.start("/usr/sbin/cupsd",
                      {"-f", "-c", _folder.filePath("cupsd.conf"), "-s", _folder.filePath("files.conf")});
        // The variable reaches the programs started from here, such as lpadmin; cupsSetServer()
        // tells the libcups in this process.
        qputenv("CUPS_SERVER", _socket.toUtf8());
        cupsSetServer(qUtf8Printable(_socket));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(_socket); }, 60'000));
    }

    ~PrintServer()
    {
        // The server has to end before the members go, since its files lie in the folder that is
        // then removed.
        _server.terminate();
        _server.waitForFinished();
    }

    /// An A4 printer that cannot print within 25, 50, 75 and 100 hundredths of its left, bottom, right and
    /// top.
    void add_queue(const QString& name) const
    {
        // ImageableArea gives left, bottom, right and top in points: 18 / 0.72 = 25, 36 / 0.72 =
        // 50, (595 - 541) / 0.72 = 75 and (842 - 770) / 0.72 = 100. The filter line accepts PDF
        // unconverted, so the kept job files can be read as PDF.
        write_file(_folder.filePath("driver.ppd"), R"(*PPD-Adobe: "4.3"
*cupsFilter: "application/pdf 0 -"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*ImageableArea A4: "18 36 541 770"
*PaperDimension A4: "595 842"
)");
        run_program("/usr/sbin/lpadmin",
                    {"-p", name, "-E", "-v", "file:///dev/null", "-P", _folder.filePath("driver.ppd")});
    }

    QStringList jobs() const
    {
        // CUPS names a job's data file after its number, like d00001-001. QDir sorts by name, so
        // the list is in printing order.
        QStringList files;
        for (const QFileInfo& file : QDir(_folder.filePath("spool")).entryInfoList({"d0*"}))
            files += file.filePath();
        return files;
    }

private:
    // The order matters: _socket is built from _folder, and the folder is destroyed last.
    QTemporaryDir _folder;
    QString _socket = _folder.filePath("socket");
    QProcess _server;
};

class Printing : public InWindow {
protected:
    /// Stores the template and the bills, selects them all, the last bill on top, and presses 打印.
    QStringList open_dialog(const TemplateFields& fields, const std::vector<Bill>& bills = {sample_bill()})
    {
        // Lets a test call this again while an earlier dialog is still open.
        close_dialog();
        store_template(template_table(bills.front().type, fields));
        DataManager store;
        for (const Bill& bill : bills)
            save_bill(store, bill);
        open(w.t0_an_sjlr);
        w.t1_bgk->selectAll();
        return user.click(w.t1_an_dy);
    }

    void close_dialog()
    {
        if (w.dy_window)
            w.dy_window->close();
        // Closing leaves the deletion to the event loop. Delivering it here makes w.dy_window null
        // before the next step looks at it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    MyDy& dialog() const { return *w.dy_window; }
    QStringList start() { return user.click(dialog().dy_dy_an); }
    static QStringList printed() { return files_below("printed").keys(); }

    /// Prints to "PDF" and returns the new file.
    QString print_pdf()
    {
        // The new file is whatever is listed after printing but was not before, so its name need
        // not be known.
        const QStringList before = printed();
        EXPECT_THAT(start(), ElementsAre(DONE));
        QStringList files = printed();
        for (const QString& file : before)
            files.removeOne(file);
        return "printed/" + files.value(0);
    }
};

} // namespace

TEST_F(Printing, EveryTextLandsAtItsPlacePlusTheMargin)
{
    // A value is x,y, then optionally the characters per line, then a 1 for Chinese numerals; |
    // separates several places. Thus 0,60,4 breaks the payee after four characters.
    const TemplateFields fields = {{"金额栏数", "6"},
                                   {"整体边距", "20,30"},
                                   {"年", "100,0,,1"},
                                   {"月", "200,0"},
                                   {"收款单位", "0,60,4"},
                                   {"收款账号", "200,60"},
                                   {"金额", "0,120,,1"},
                                   {"备注", "0,280|200,280"},
                                   {"分", "500,180|500,230,,1"},
                                   {"角", "450,180"},
                                   {"元", "400,180"},
                                   {"拾", "350,180"},
                                   {"佰", "300,180"},
                                   {"仟", "250,180|250,230,,1"},
                                   {"万", "200,230,,1"}};
    const QDate day(QDate::currentDate().year(), 3, 5);
    const auto bill = [&](qint64 fen, const QString& payee, const QString& remark) {
        return Bill{"甲,乙", "", day, fen, "", payee, "", remark};
    };
    // Amounts are in fen: 1205 is 12.05. With six amount columns, 仟 is the highest that holds a
    // digit, and larger amounts overflow into 万.
    open_dialog(fields, {bill(10'000'000, "", ""), bill(12'345'678, "远山", "同"),
                         bill(1205, "远山机械公司|0012", "甲|乙")});
    EXPECT_EQ(dialog().dy_zys->text(), "共 3 页");

    using Placed = std::vector<std::pair<QString, QPoint>>;
    // In page order, so the last bill comes first. A payee on two lines is centred on its place:
    // 60 - 8 = 52 and 60 + 8 = 68. The ¥ takes the column above the highest digit. The five
    // overflow characters of the second page start at 200 - 4 * 16 = 136, which puts the fifth at
    // 200.
    const Placed expected[] = {
        {{"远山机械", {0, 52}},
         {"公司", {0, 68}},
         {"0012", {200, 60}},
         {"壹拾贰元零伍分", {0, 120}},
         {"甲", {0, 280}},
         {"乙", {200, 280}},
         {"5", {500, 180}},
         {"0", {450, 180}},
         {"2", {400, 180}},
         {"1", {350, 180}},
         {"¥", {300, 180}},
         {"伍", {500, 230}}},
        // The overflow's last character starts at its place...
        {{"远山", {0, 60}},
         {"壹拾贰万叁仟肆佰伍拾陆元柒角捌分", {0, 120}},
         {"同", {0, 280}},
         {"同", {200, 280}},
         {"8", {500, 180}},
         {"7", {450, 180}},
         {"6", {400, 180}},
         {"5", {350, 180}},
         {"4", {300, 180}},
         {"3", {250, 180}},
         {"捌", {500, 230}},
         {"叁", {250, 230}},
         {"⊗壹拾贰万", {200 - 4 * CELL, 230}}},
        // ...and its last two if the highest box holds a 0, which then stays empty.
        {{"壹拾万元整", {0, 120}},
         {"0", {500, 180}},
         {"0", {450, 180}},
         {"0", {400, 180}},
         {"0", {350, 180}},
         {"0", {300, 180}},
         {"0", {250, 180}},
         {"零", {500, 230}},
         {"⊗壹拾万", {200 - 2 * CELL, 230}}},
    };
    // The template asks for the year in Chinese numerals, digit by digit: 2025 becomes 贰零贰伍.
    QString year;
    for (const QChar digit : QString::number(day.year()))
        year += QString("零壹贰叁肆伍陆柒捌玖")[digit.digitValue()];

    for (const bool sideways : {false, true}) {
        // dy_dxk_z, stored as 纵向, gives the page that is 1169 wide; dy_dxk_h gives the one that is
        // 1169 high.
        user.click(sideways ? dialog().dy_dxk_z : dialog().dy_dxk_h);
        const std::vector<Page> pages = read_pdf(print_pdf());
        ASSERT_EQ(pages.size(), 3U);
        for (size_t page = 0; page < pages.size(); ++page) {
            EXPECT_EQ(pages[page].size, sideways ? QSize(1169, 826) : QSize(826, 1169));
            Placed wanted = expected[page];
            wanted.insert(wanted.end(), {{year, {100, 0}}, {"03", {200, 0}}});
            // The search below only proves that the wanted words are there; equal counts rule out
            // extra ones.
            EXPECT_EQ(pages[page].words.size(), wanted.size());
            for (const auto& item : wanted) {
                const QPoint corner = item.second + QPoint(20, 30);
                EXPECT_TRUE(std::ranges::any_of(
                    pages[page].words,
                    [&](const Word& word) {
                        // Left edges are compared directly, but heights at the middle of the cell,
                        // 8 below its top, so the height of the reported box does not matter.
                        return word.text == item.first && std::abs(word.box.left() - corner.x()) < 1
                               && std::abs(word.box.center().y() - (corner.y() + CELL / 2)) < 1;
                    }))
                    << "page " << page << ": " << item.first.toStdString();
            }
        }
    }
}

TEST_F(Printing, ACharacterFillsItsCellInEveryFace)
{
    Bill bill = sample_bill();
    bill.purpose = "鹰鹰";
    open_dialog({{"用途", "100,200"}}, {bill});
    // Becomes the fifth entry, after the four built-in faces, so the loop also covers a font that
    // is not installed.
    dialog().dy_kk_zy->addItem("没有的字体");
    dialog().dy_kk_zh->setValue(50);
    for (int face = 0; face < 5; ++face) {
        dialog().dy_kk_zy->setCurrentIndex(face);
        const QRectF ink = ink_of(print_pdf());
        // Two characters of size 50 at 100,200 own a box of 100 by 50. Their ink must stay inside
        // it, yet cover at least 106 to 190 across and 205 to 245 down.
        EXPECT_TRUE(QRectF(100, 200, 100, 50).contains(ink) && ink.contains(QRectF(106, 205, 84, 40)))
            << dialog().dy_kk_zy->currentText().toStdString() << ": " << ink.left() << ' ' << ink.top() << ' '
            << ink.right() << ' ' << ink.bottom();
    }
    // Even a size of 0 has to give legible text, more than 10 hundredths high.
    dialog().dy_kk_zh->setValue(0);
    EXPECT_GT(ink_of(print_pdf()).height(), 10);
}

TEST_F(Printing, AQueueGetsTheJobOrTheUserIsTold)
{
    const PrintServer server;
    server.add_queue("counter");
    // Makes the queue the default, which the dialog should preselect, with PDF as the next choice.
    run_program("/usr/sbin/lpadmin", {"-d", "counter"});
    Bill bill = sample_bill();
    bill.purpose = "鹰鹰";
    open_dialog({{"用途", "100,200"}}, {bill});
    ASSERT_EQ(dialog().dy_kk_dyj->currentText(), "counter");
    EXPECT_EQ(dialog().dy_kk_dyj->itemText(1), "PDF");

    EXPECT_THAT(start(), ElementsAre(DONE));
    user.click(dialog().dy_dxk_z);
    EXPECT_THAT(start(), ElementsAre(DONE));
    ASSERT_EQ(server.jobs().size(), 2);
    EXPECT_EQ(read_pdf(server.jobs()[0]).at(0).words.at(0).text, "鹰鹰");
    // From the corner of the printable area; turned, that is its lower left one.
    EXPECT_LT(QLineF(ink_of(server.jobs()[0]).center(), {25 + 100 + CELL, 100 + 200 + CELL / 2}).length(), 1);
    // Here the text runs up the sheet, so x counts from the bottom and y from the left: 25 + 200 +
    // 8 = 233 across and 1169.4 - 50 - 100 - 16 = 1003.4 down.
    EXPECT_LT(
        QLineF(ink_of(server.jobs()[1]).center(), {25 + 200 + CELL / 2, 1169.4 - 50 - 100 - CELL}).length(),
        1);

    // First the queue exists but refuses jobs, then it is gone. Both must end in an error box, and
    // neither may fall back to a PDF.
    run_program("/usr/sbin/cupsreject", {"counter"});
    EXPECT_THAT(start(), ElementsAre(Begins(error_box("打印失败:\n"))));
    run_program("/usr/sbin/lpadmin", {"-x", "counter"});
    EXPECT_THAT(start(), ElementsAre(Begins(error_box("打印失败:\n"))));
    EXPECT_THAT(printed(), IsEmpty());
}

TEST_F(Printing, ARunThatFailsPrintsNothing)
{
    // One field that cannot be filled in stops the whole run, including the valid field beside it.
    open_dialog({{"用途", "1,1"}, {"日期", "1,1,,1"}});
    EXPECT_THAT(start(), ElementsAre(error_box("打印失败:\n无效日期")));
    open_dialog({});
    EXPECT_THAT(start(), ElementsAre(warning_box("计算打印数据失败！")));
    EXPECT_THAT(printed(), IsEmpty());

    open_dialog(sample_fields());
    // A plain file now has the name of the output folder, so printing must fail. The ticked
    // defaults may not be saved by such a run.
    write_file("printed", "in the way");
    user.click(dialog().dy_fxk_mrsz);
    EXPECT_THAT(start(), ElementsAre(Begins(error_box("打印失败:\n"))));
    EXPECT_EQ(read_print_defaults().has_value(), false);
}

TEST_F(Printing, TheSelectionMustBeOfOneTypeWithATemplate)
{
    const QString unusable = warning_box("未选择有效数据或数据格式有误！");
    Bill other = sample_bill();
    other.type = "其他";
    // Only the first bill's type gets a template here, which the steps below rely on.
    EXPECT_THAT(open_dialog({}, {sample_bill(), other}),
                ElementsAre(info_box("选择了2种打印票据，\n每次打印只能选一种票据。"), unusable));
    w.t1_bgk->clearSelection();
    EXPECT_THAT(user.click(w.t1_an_dy), ElementsAre(info_box("未选择打印数据！"), unusable));
    // The bill saved last is on top, so row 0 is the 其他 one, which has no template, and row 1 is
    // the sample bill.
    user.click_cell(w.t1_bgk, 0);
    EXPECT_THAT(user.click(w.t1_an_dy),
                ElementsAre(error_box("获取数据失败:\n“其他”无坐标数据，请先设置！"), unusable));

    user.click_cell(w.t1_bgk, 1);
    write_file(MR_SZ_FILE, "damaged");
    EXPECT_THAT(user.click(w.t1_an_dy), ElementsAre(Begins(error_box("打开打印窗口失败:\n"))));
    // The window may not keep a half-built dialog as its child.
    EXPECT_EQ(w.findChild<MyDy*>(), nullptr);

    // A name stored with a blank at its end, as it could be before names were trimmed, is known without it.
    remove_path(MR_SZ_FILE);
    // The template's name ends in an ideographic space and the picture's in an ordinary one; both
    // have to match the trimmed type.
    write_feather(ZF_ZB_FILE, template_table(SAMPLE_TYPE + "　"));
    make_folder(PICTURE_FOLDER);
    draw_sample_form(100).save(PICTURE_FOLDER + '/' + SAMPLE_TYPE + " .jpg");
    open(w.t0_an_sjlr);
    EXPECT_EQ(w.t1_kk_pjmc->itemText(0), SAMPLE_TYPE);
    user.click_cell(w.t1_bgk, 1);
    ASSERT_THAT(user.click(w.t1_an_dy), IsEmpty());
    EXPECT_FALSE(dialog().dy_kk_img->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_THAT(start(), ElementsAre(DONE));
}

TEST_F(Printing, PrintsTheBillThatWasSelectedBeforeASort)
{
    const Bill small = sample_bill(2), large = sample_bill(300), middle = sample_bill(3);
    open_dialog({{"金额", "0,120"}}, {large, small, middle});
    close_dialog();
    // The rows are 0.03, 0.02 and 3.00, so this selects 0.02. After the sort row 1 holds 0.03,
    // which would be printed if the selection were kept by row number.
    user.click_cell(w.t1_bgk, 1);
    user.click_header(w.t1_bgk, 4);
    ASSERT_THAT(shown(w.t1_bgk, {4}), ElementsAre("3.00", "0.03", "0.02"));
    user.click(w.t1_an_dy);
    const std::vector<Page> pages = read_pdf(print_pdf());
    ASSERT_EQ(pages.size(), 1);
    std::vector<QString> words;
    for (const Word& word : pages[0].words)
        words.push_back(word.text);
    EXPECT_THAT(words, ElementsAre("0.02"));
}

TEST_F(Printing, NothingIsPrintedOfABillThatAnotherCopyHasChangedDeletedOrMoved)
{
    const Bill bill = sample_bill();
    const int year = bill.date.year();
    // Only the first bill is tampered with below, yet the second may not be printed either.
    open_dialog(sample_fields(), {bill, sample_bill(7)});
    const Table stored = read_feather(year_path(year));
    const qint64 id = stored.integers("ID").at(0);
    // The same record under the same ID, but dated in the previous year and so belonging in that
    // year's file.
    const Table moved = stored.filter(stored.is_in("ID", {id})).with_value(0, "日期", QDate(year - 1, 3, 1));
    const std::function<void()> other_copies[] = {
        [&] { write_as_other_copy(year, stored.with_value(0, "金额", qint64(99))); },
        [&] { write_as_other_copy(year, without_ids(stored, {id})); },
        [&] {
            write_as_other_copy(year - 1, moved);
            write_as_other_copy(year, without_ids(stored, {id}));
        },
    };
    // Each round changes the files behind an open dialog, expects a refusal, then restores them
    // and opens a new dialog for the next round.
    for (const auto& other_copy : other_copies) {
        other_copy();
        // Ticked so that the check below can show that a refused run saves no defaults.
        user.click(dialog().dy_fxk_mrsz);
        EXPECT_THAT(start(),
                    ElementsAre(error_box("所选记录与文件中同一 ID 的记录不一致，请重新查询后再试。")));
        EXPECT_THAT(printed(), IsEmpty());
        EXPECT_FALSE(read_print_defaults().has_value());

        remove_path(year_path(year - 1));
        write_as_other_copy(year, stored);
        close_dialog();
        w.t1_bgk->selectAll();
        ASSERT_THAT(user.click(w.t1_an_dy), IsEmpty());
    }
    // With the records restored, the same selection prints, so the refusals came from the changes
    // alone.
    EXPECT_THAT(start(), ElementsAre(DONE));
}

TEST_F(Printing, RemembersAddedFontsAndTickedDefaults)
{
    make_folder(PICTURE_FOLDER);
    draw_sample_form(100).save(PICTURE_FOLDER + '/' + SAMPLE_TYPE + ".PNG");
    open_dialog({{"用途", "1,1"}, {"整体边距", "-5," + QString(30, '9')}});
    EXPECT_EQ(dialog().dy_kk_zy->currentText(), "宋体");
    // Margins are forced into range: -5 becomes 0, and a number of thirty nines becomes 9999.
    EXPECT_EQ(std::pair(dialog().dy_kk_zbj->value(), dialog().dy_kk_sbj->value()), std::pair(0, 9999));
    EXPECT_EQ(dialog().dy_kk_img->pixmap(Qt::ReturnByValue).size(), QSize(300, 145));

    // The empty name and the repeated one must add nothing: four built-in faces and 隶书 make five.
    for (const QString face : {"隶书", "", "隶书"}) {
        user.click(dialog().dy_xz_an);
        user.type(dialog().dy_kk_zy->lineEdit(), face);
        QTest::keyClick(dialog().dy_kk_zy, Qt::Key_Return);
        user.click(dialog().dy_xz_an);
    }
    EXPECT_EQ(dialog().dy_kk_zy->count(), 5);
    dialog().dy_kk_zy->setCurrentText("隶书");
    dialog().dy_kk_zh->setValue(20);
    user.click(dialog().dy_dxk_z);
    user.click(dialog().dy_fxk_mrsz);
    // Printing is what writes the ticked settings, as printer, font, size and orientation.
    start();
    EXPECT_THAT(lines(read_feather(MR_SZ_FILE)), ElementsAre("PDF|隶书|20|纵向"));

    open_dialog(sample_fields());
    EXPECT_EQ(dialog().dy_kk_zy->currentText(), "隶书");
    EXPECT_EQ(dialog().dy_kk_zh->value(), 20);
    // With 纵向 remembered, the preview is 150 by 310, against 300 by 145 before.
    EXPECT_EQ(dialog().dy_kk_img->pixmap(Qt::ReturnByValue).size(), QSize(150, 310));
    close_dialog();
    EXPECT_TRUE(w.dy_window.isNull());

    // A stored orientation of neither kind ticks neither, and prints and is saved as 横向.
    write_print_defaults({"PDF", "宋体", 16, "竖"});
    open_dialog(sample_fields());
    EXPECT_FALSE(dialog().dy_dxk_h->isChecked() || dialog().dy_dxk_z->isChecked());
    user.click(dialog().dy_fxk_mrsz);
    EXPECT_EQ(read_pdf(print_pdf()).at(0).size, QSize(826, 1169));
    EXPECT_THAT(lines(read_feather(MR_SZ_FILE)), ElementsAre("PDF|宋体|16|横向"));
    close_dialog();

    open(w.t0_an_rysj);
    w.t3_kk_lb->setCurrentText("字体样式");
    // The font added in the dialog is also listed on this page, ahead of the built-in four.
    EXPECT_THAT(shown(w.t3_bgk), ElementsAre("隶书", "黑体", "仿宋", "宋体", "楷体"));
}
