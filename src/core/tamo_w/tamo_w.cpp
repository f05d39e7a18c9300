#include "core/tamo_w/tamo_w.h"

#include "core/config.h"
#include "core/dy_w/dy_w.h"
#include "core/widgets/flowLayout.h"
#include "core/widgets/message_boxes.h"
#include "core/widgets/window_setup.h"
#include "platform/fonts.h"

#include <QCloseEvent>
#include <QDir>
#include <QTimer>

namespace {

const QString FLAT = "background-color: transparent;border-style:None";

bool is_return(const QEvent* event)
{
    const int key = event->type() == QEvent::KeyPress ? static_cast<const QKeyEvent*>(event)->key() : 0;
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

/// For an editable combo box. When Return finds the text selected, as it is on entering the box, Qt puts its
/// last completion in its place: another payee than the one that the user has just read.
class ReturnKeepsText : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* box, QEvent* event) override
    {
        if (is_return(event))
            static_cast<QComboBox*>(box)->lineEdit()->deselect();
        return false;
    }
};

QString version_text(bool with_contact)
{
    return "★velmar" + (with_contact ? ':' + CONTACT_NUMBER : QString()) + "☆version:" + BBH + "★";
}

QString banner_text()
{
    const QString logo = "res/icos/png.png";
    const QString picture = "<img src='" + QDir::toNativeSeparators(logo) + "' width='20' height='20'/>";
    return (QFileInfo::exists(logo) ? picture : " ") + "Corvane系统";
}

} // namespace

std::unique_ptr<QApplication> create_application(int& argc, char** argv)
{
    platform::prepare_display();
    auto app = std::make_unique<QApplication>(argc, argv);
    platform::set_up_fonts();
    app->setStyleSheet(BUT_STYLE);
    return app;
}

MyTamo::MyTamo()
{
    setupUi(this);
    QTimer::singleShot(100, this, [this] {
        if (!t1_data_manager) // or the records page has been quicker
            guarded(this, {}, [this] { preload_t1_data(); });
    });
    init_ui();
    show();
}

MyTamo::~MyTamo()
{
    // The tab widget still signals while it is destroyed, when the models are gone.
    zt->disconnect(this);
}

bool MyTamo::event(QEvent* event)
{
    if (is_return(event))
        focusNextPrevChild(true);
    return QWidget::event(event);
}

void MyTamo::closeEvent(QCloseEvent* event)
{
    event->accept();
    QApplication::quit();
}

void MyTamo::init_ui()
{
    sz_windows();
    zy_bj();
    pass_font_down(*this);
    update_tab_bar();
    handle_signal(); // last, so that setting up runs no handler
}

void MyTamo::sz_windows()
{
    setWindowTitle("Corvane System");
    resize(two_thirds_of_screen());
    move(QGuiApplication::primaryScreen()->availableGeometry().center() - rect().center());
    setWindowIcon(QIcon("res/icos/ico.ico"));

    bq->setStyleSheet("background-color:#339966;color:#ffffff;border-radius:3px;");
    bq->setText(banner_text());
    tel_bbh->setText(version_text(false));
    tel_bbh->setStyleSheet(
        "color:#cccccc;border-width:1px;border-style:inset;border-color:#cccccc;border-radius:3px;");
    help->setStyleSheet("color:#cccccc;" + FLAT + ";padding:0"); // the usual padding would clip the "p"
    yc_rq->show();
    ztl->show();

    zt->clear();
    zt->insertTab(0, tab0, "主页");
    for (const auto side : {QTabBar::LeftSide, QTabBar::RightSide}) // where the style puts the close button
        zt->tabBar()->setTabButton(0, side, nullptr);
    set_up_pages();
}

void MyTamo::set_up_pages()
{
    t0_an_wh->setStyleSheet(FLAT);
    t0_an_bf->hide();
    t0_an_hf->hide();

    t1_an_yckj->setStyleSheet("color:#666666;" + FLAT);
    for (QDateEdit* date : {t1_kk_rq, t1_kk_rq1}) {
        date->setCalendarPopup(true);
        date->setMinimumDate(EARLIEST_DATE);
    }
    const QDate today = QDate::currentDate();
    t1_kk_rq->setDate(today);
    t1_kk_rq1->setDate({today.year(), 1, 1});
    // The form makes these editable: done here, after its tab order, Shift+Tab would jump between them.
    for (QComboBox* box : {t1_kk_cpdw, t1_kk_pjmc, t1_kk_fkdw, t1_kk_skdw})
        box->installEventFilter(new ReturnKeepsText(box));
    t1_kk_skdw->setToolTip(YH_XX_BT.join('|'));
    t1_kk_fkdw->setToolTip(YH_XX_BT.join('|'));
    t1_an_dc->setToolTip("导出开票数据");
    t1_rj->setObjectName("RJ");
    t1_bq4->setObjectName("bq4");
    t1_kk_rq1->setObjectName("rq1");
    t1_kk_je1->setObjectName("je1");
    t1_rj->setStyleSheet(
        "QComboBox, QDateEdit, QDoubleSpinBox, QLineEdit {font-family: '楷体'; font-size: 14px; min-height: 20px;}\n"
        "QFrame#RJ {background-color: transparent;border: 1px solid #0078D7;}\n"
        "QFrame#bq4, #rq1, #je1 {color:#999999;}");
    t1_yc_rq->hide();

    t2_dx_1->setChecked(true);
    t2_an_dc->setToolTip("导出银行资料");

    t3_kk_lb->addItems({"出票单位", "收款单位", "付款单位", "字体样式"});

    t4_bq->setTextFormat(Qt::PlainText); // it shows a template's name
    t4_bq->setToolTip("单击需修改坐标参数");
    t4_kk_cs->setToolTip("左坐标,上坐标,分行字数(可略),数字转大写(1,可略)【可多组坐标,用|分组】");
    t4_yc_rq->hide();
    t4_an_dc->setToolTip("导出坐标数据");
}

void MyTamo::zy_bj()
{
    t0_wh_rq->setStyleSheet(QString(BUT_STYLE).replace("QPushButton", "QWidget"));
    t0_an_bf->setObjectName("BF");
    t0_an_hf->setObjectName("HF");

    auto* container = new QWidget(tab0);
    auto* flow = new FlowLayout(container, 40, 100);
    for (QWidget* tile : QWidgetList{t0_an_sjlr, t0_an_yhxx, t0_an_zfzb, t0_an_rysj, t0_wh_rq, t0_an_czjc}) {
        tile->setFixedSize(150, 93);
        tile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        flow->addWidget(tile);
    }

    // Moving into the container has put the tiles at the end of the focus chain.
    const QWidgetList focus_order = {zt,       t0_an_sjlr, t0_an_yhxx, t0_an_rysj, t0_an_zfzb,
                                     t0_an_wh, t0_an_bf,   t0_an_hf,   t0_an_czjc};
    for (int i = 1; i < focus_order.size(); ++i)
        setTabOrder(focus_order[i - 1], focus_order[i]);

    auto* page = new QVBoxLayout(tab0);
    page->setContentsMargins(40, 40, 40, 40);
    page->setSpacing(0);
    page->addWidget(container);
}

void MyTamo::handle_signal()
{
    const auto on_click = [this]<typename Widget>(Widget* widget, auto handler) {
        wire(widget, &Widget::clicked, this, handler);
    };

    wire(zt, &QTabWidget::currentChanged, this, &MyTamo::out_tab);
    wire(zt, &QTabWidget::currentChanged, this, &MyTamo::update_ztl);
    wire(zt, &QTabWidget::tabCloseRequested, this, &MyTamo::tab_clocks);
    on_click(help, &MyTamo::dj_help);
    on_click(t0_an_wh, &MyTamo::dj_t0_wf);
    on_click(t0_an_bf, &MyTamo::dj_t0_bf);
    on_click(t0_an_hf, &MyTamo::dj_t0_hf);

    on_click(t1_bgk, &MyTamo::dj_t1_bgk);
    on_click(t2_bgk, &MyTamo::dj_t2_bgk);
    on_click(t3_bgk, &MyTamo::dj_t3_bgk);
    on_click(t4_bgk, &MyTamo::dj_t4_bgk);

    on_click(t0_an_sjlr, &MyTamo::dj_t0_sjlr);
    on_click(t0_an_yhxx, &MyTamo::dj_t0_yhxx);
    on_click(t0_an_rysj, &MyTamo::dj_t0_rysj);
    on_click(t0_an_zfzb, &MyTamo::dj_t0_zfzb);
    on_click(t0_an_czjc, &MyTamo::dj_t0_czjc);

    on_click(t1_an_yckj, &MyTamo::dj_t1_yckj);
    on_click(t1_an_xz, &MyTamo::dj_t1_xz);
    on_click(t1_an_bc, &MyTamo::dj_t1_bc);
    on_click(t1_an_xg, &MyTamo::dj_t1_xg);
    on_click(t1_an_dr, &MyTamo::dj_t1_dr);
    on_click(t1_an_sc, &MyTamo::dj_t1_sc);
    on_click(t1_an_dy, &MyTamo::dj_t1_dy);
    on_click(t1_an_cx, &MyTamo::dj_t1_cx);
    on_click(t1_an_dc, &MyTamo::dj_t1_dc);

    wire(t2_dx_1, &QRadioButton::toggled, this, &MyTamo::t2_dxk_bh);
    wire(t2_dx_2, &QRadioButton::toggled, this, &MyTamo::t2_dxk_bh);
    on_click(t2_an_xz, &MyTamo::dj_t2_xz);
    on_click(t2_an_bc, &MyTamo::dj_t2_bc);
    on_click(t2_an_xg, &MyTamo::dj_t2_xg);
    on_click(t2_an_dr, &MyTamo::dj_t2_dr);
    on_click(t2_an_cx, &MyTamo::dj_t2_cx);
    on_click(t2_an_dc, &MyTamo::dj_t2_dc);

    on_click(t3_an_cx, &MyTamo::dj_t3_cx);
    on_click(t3_an_sc, &MyTamo::dj_t3_sc);
    wire(t3_kk_lb, qOverload<int>(&QComboBox::currentIndexChanged), this, &MyTamo::t3_zhk_bh);

    on_click(t4_an_dr, &MyTamo::dj_t4_dr);
    on_click(t4_an_sc, &MyTamo::dj_t4_sc);
    on_click(t4_an_xg, &MyTamo::dj_t4_xg);
    on_click(t4_an_bc, &MyTamo::dj_t4_bc);
    on_click(t4_an_qzb, &MyTamo::dj_t4_qzb);
    on_click(t4_an_dc, &MyTamo::dj_t4_dc);
}

void MyTamo::open_page(QWidget* page, const QString& title)
{
    if (const int open_at = zt->indexOf(page); open_at >= 0)
        zt->removeTab(open_at);
    zt->addTab(page, title);
    update_tab_bar();
    zt->setCurrentWidget(page);
}

void MyTamo::tab_clocks(int index)
{
    zt->removeTab(index);
    update_tab_bar();
}

void MyTamo::update_tab_bar()
{
    const bool has_pages = zt->count() > 1;
    zt->tabBar()->setVisible(has_pages);
    zt->setFocusPolicy(has_pages ? Qt::TabFocus : Qt::NoFocus); // Tab would stick at a hidden bar
}

void MyTamo::out_tab()
{
    const QWidget* page = zt->currentWidget();
    yc_rq->setVisible(page == tab0);
    if (page != tab0) {
        t0_an_bf->hide();
        t0_an_hf->hide();
    }
    if (page != tab1) {
        t1_an_yckj->setText(">");
        t1_yc_rq->hide();
    }
    if (page != tab4)
        t4_yc_rq->hide();
}

void MyTamo::update_ztl()
{
    const QHash<QWidget*, const MyModel*> models = {
        {tab1, t1_model.get()}, {tab2, t2_model.get()}, {tab3, t3_model.get()}, {tab4, t4_model.get()}};
    const MyModel* model = models.value(zt->currentWidget());
    const int count = model ? model->rowCount() : 0;
    ztl->setVisible(count > 0);
    if (count > 0)
        ztl->setText(QString(" 共 %1 条记录").arg(count));
}

void MyTamo::dj_help()
{
    tel_bbh->setText(version_text(tel_bbh->text() != version_text(true)));
}
