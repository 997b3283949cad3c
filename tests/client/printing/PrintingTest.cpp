// Printing from end to end against the real service and a private CUPS queue:
// the default templates, 保存/打印 in the entry window, 打印 in the list (print,
// preview, cancel, void notes), the template dialog, template design, exports
// read back by real tools, and the notices when no printer exists.

#include "client/core/XiTonSeZhi.h"
#include "client/documents/SonHuoDanGuanLi.h"
#include "client/documents/SonHuoDanXinXi.h"
#include "client/printing/DaYinXuLie.h"
#include "client/printing/DanJuDaYinBase.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "controls/MyStringGrid2.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/ReportTemplateXml.h"
#include "shared/DefaultColInfos.h"
#include "shared/SqlText.h"
#include "tests/client/core/ClientTestSupport.h"
#include "tests/support/PrivateCups.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int WaitMs = 15000;
using Kind = ScriptedPrompter::Kind;
const QString Queue = QStringLiteral("PDF打印机");
const QString A4 = QStringLiteral("送货单A4");
const QString Form241 = QStringLiteral("送货单241");

QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

QString PdfText(const QString &pdf, bool layout = false)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    args << pdf << QStringLiteral("-");
    return PrivateCups::run(QStringLiteral("pdftotext"), args);
}

// Numbers that stand alone on a line of the laid-out text: the blank rows.
QList<int> LoneNumbers(const QString &layoutText)
{
    QList<int> numbers;
    const QRegularExpression lone(QStringLiteral("^\\s*(\\d+)\\s*$"));
    for (const QString &line : layoutText.split(QLatin1Char('\n'))) {
        const auto m = lone.match(line);
        if (m.hasMatch())
            numbers << m.captured(1).toInt();
    }
    return numbers;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noPrinterInstalled();
    void startPrivateCups();
    void defaultTemplatesInEveryAccountSet();
    void saveAndPrintMarksThePrintedNoteEverywhere();
    void cancelledChoiceAndVoidNotePrintNothing();
    void previewPrintsThroughThePrintDialog();
    void templateDialogAddsRenamesDeletesAndRemembers();
    void designedTemplateReachesServerCacheAndOtherClients();
    void exportsAreReadBackByRealTools();
    void cleanupTestCase();

private:
    bool exec(const QStringList &sql);
    DataPacket query(const QString &sql);
    QString noteLsh(int n) const { return QStringLiteral("20110318000%1").arg(n, 6, 10, QLatin1Char('0')); }
    void insertNote(int n, const QString &customer, int yx);
    // Answers the template dialog with `name`, the queue and print or preview.
    void choose(ModalDriver &driver, const QString &name, bool preview);
    std::unique_ptr<TFrmSonHuoDanGuanLi> openList();
    // A print window over note n with the template `name`, as the sequence makes it.
    std::unique_ptr<TFrmSonHuoDanDaYin> printWindow(int n, const QString &name);
    QByteArray serverTemplate(const QString &name);
    QByteArray cachedTemplate(TDyMbCache &cache, const QString &name);

    ServerFixture m_server;
    PrivateCups m_cups;
    QTemporaryDir m_files;
    std::unique_ptr<QTemporaryDir> m_root;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
    std::unique_ptr<TClientSession> m_session;
    std::unique_ptr<ModalWatchdog> m_watchdog;
};

void PrintingTest::initTestCase()
{
    QVERIFY(m_server.start({QStringLiteral("a")}));
    DaYinXuLie::Register();
    QVERIFY(exec(
        {QStringLiteral("insert into czy (ygxm, mm, qx) values ('甲', '', '%1')")
             .arg(QString(268, QLatin1Char('1'))),
         QStringLiteral("delete from xtsz"),
         QStringLiteral("insert into xtsz (djxsw, slxsw, jexsw, gsm, gsdz, lxr, dh, cz, yb, wz, yj, zdjxsp, "
                        "zdjxxh, zdjxkh, zdjxdw) values (2, 2, 2, '华南五金贸易有限公司', "
                        "'广州市天河区五山路18号', '王经理', '020-87654321', '020-87654322', '510640', "
                        "'www.hnwj.cn', 'sales@hnwj.cn', 1, 1, 1, 1)")}));
    insertNote(1, QStringLiteral("东方机电"), 1);
    insertNote(2, QStringLiteral("作废客户"), 0);
}

void PrintingTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    ResetClientGlobals(m_root->path());
    m_prompter.clear();
    m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    m_watchdog = std::make_unique<ModalWatchdog>();
    m_session = std::make_unique<TClientSession>();
    const auto login =
        ConnectAndLogin(m_session->dm, m_server, QStringLiteral("a"), QStringLiteral("管理员"));
    QVERIFY2(login.ok(), qPrintable(login.error()));
    QDir().mkpath(CurZtPath);
    const auto loaded = LoadXtSzAndTemplates(m_session->dm, m_session->cache);
    QVERIFY2(loaded.ok(), qPrintable(loaded.error()));
}

void PrintingTest::cleanup()
{
    if (m_session)
        m_session->dm.CloseDm();
    m_session.reset();
    m_watchdog.reset();
    m_scope.reset();
    QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
}

void PrintingTest::cleanupTestCase()
{
    m_cups.stop();
}

bool PrintingTest::exec(const QStringList &sql)
{
    TestClient raw;
    return LoginRaw(raw, m_server, QStringLiteral("a"), QStringLiteral("管理员")) && raw.exec(sql);
}

DataPacket PrintingTest::query(const QString &sql)
{
    const auto answer = Dm1->dmGetSj2({sql}, qxWuXu);
    if (!answer)
        qWarning() << answer.error();
    return answer ? answer->value(0) : DataPacket();
}

void PrintingTest::insertNote(int n, const QString &customer, int yx)
{
    const QString lsh = noteLsh(n);
    QVERIFY(
        exec({QStringLiteral("insert into shdzb (lsh, djbh, ddh, khmc, jsr, ywrq, lry, djje, yx, bz) values "
                             "('%1', 'SH-2011-%2', 'DD-%2', '%3', '李四', '2011-3-18', '管理员', 175, %4, "
                             "'请当面点清')")
                  .arg(lsh)
                  .arg(n, 4, 10, QLatin1Char('0'))
                  .arg(customer)
                  .arg(yx),
              QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                             "('%1', 1, '不锈钢螺丝', 'M6×20', '盒', 12.5, 4, 50)")
                  .arg(lsh),
              QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                             "('%1', 2, '六角螺母', 'M6', '盒', 8, 10, 80)")
                  .arg(lsh),
              QStringLiteral("insert into shdcb (lsh, xh, spmc, xhgg, dw, dj, sl, je) values "
                             "('%1', 3, '平垫圈', 'Φ6', '包', 3.75, 12, 45)")
                  .arg(lsh)}));
}

void PrintingTest::choose(ModalDriver &driver, const QString &name, bool preview)
{
    driver.when<TfrmDanJuMuBanXuanZe>([name, preview](TfrmDanJuMuBanXuanZe *d) {
        if (!d->Loaded)
            return false;
        const auto items = d->lst1->findItems(name, Qt::MatchExactly);
        if (items.isEmpty())
            return false;
        d->lst1->setCurrentItem(items.first());
        d->Cbb1->setCurrentIndex(d->Cbb1->findText(Queue));
        (preview ? d->btn3 : d->btn1)->click();
        return true;
    });
}

std::unique_ptr<TFrmSonHuoDanGuanLi> PrintingTest::openList()
{
    auto list = std::make_unique<TFrmSonHuoDanGuanLi>();
    list->fIsShowModal = true;
    list->ChuShiZhi();
    list->show();
    if (!QTest::qWaitFor([&] { return list->ClientDataSetZb->columnCount() > 0; }, WaitMs))
        qWarning() << "the list did not load";
    return list;
}

std::unique_ptr<TFrmSonHuoDanDaYin> PrintingTest::printWindow(int n, const QString &name)
{
    QFile temp(TfrmDanJuMuBanXuanZe::TempFile());
    temp.open(QIODevice::WriteOnly);
    temp.write(cachedTemplate(m_session->cache, name));
    temp.close();
    std::unique_ptr<TFrmSonHuoDanDaYin> w(static_cast<TFrmSonHuoDanDaYin *>(
        DaYinXuLie::FindClass(QStringLiteral("TFrmSonHuoDanDaYin")).create(nullptr)));
    w->MuBanLeiXin = QStringLiteral("ShdMb");
    w->MuBanMin = name;
    w->MuBanFile = temp.fileName();
    TCols_vt zb, cb;
    DanJuZbzdSet(zb);
    DanJuCbzdSet(cb);
    const QString where = QStringLiteral(" where lsh = ") + QuotedStr(noteLsh(n));
    const auto data =
        Dm1->dmGetSj2({zb.GetSql() + QStringLiteral(" from shdzb") + where,
                       cb.GetSql() + QStringLiteral(" from shdcb") + where + QStringLiteral(" order by xh")},
                      qxWuXu);
    if (data) {
        w->CdsZb = data->value(0);
        w->CdsCb = data->value(1);
    }
    return w;
}

QByteArray PrintingTest::serverTemplate(const QString &name)
{
    const DataPacket p =
        query(QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = ") + QuotedStr(name));
    return p.rowCount() == 1 ? p.value(0, QStringLiteral("mb")).toByteArray() : QByteArray();
}

QByteArray PrintingTest::cachedTemplate(TDyMbCache &cache, const QString &name)
{
    const DataPacket p = cache.SqlConXiangGuanSeZhi().select(
        QStringLiteral("select mb from dymb where mblx = 'ShdMb' and mbm = ") + QuotedStr(name));
    return p.rowCount() == 1 ? p.value(0, QStringLiteral("mb")).toByteArray() : QByteArray();
}

void PrintingTest::noPrinterInstalled()
{
    // A CUPS address where nobody listens: this computer has no printer.
    cupsSetServer(QFile::encodeName(m_files.filePath(QStringLiteral("nobody.sock"))).constData());
    QVERIFY(QPrinterInfo::availablePrinterNames().isEmpty());
    TfrmDanJuMuBanXuanZe dialog;
    dialog.MuBanLeiXin = QStringLiteral("ShdMb");
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.Loaded, WaitMs);
    QCOMPARE(dialog.lst1->count(), 2);
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("您电脑未安装打印机！")});
    dialog.btn1Click();
    dialog.btn3Click();
    QCOMPARE(m_prompter.texts(Kind::Hint).mid(1), QStringList({QStringLiteral("本电脑没有安装打印机！"),
                                                               QStringLiteral("本电脑没有安装打印机！")}));
    QCOMPARE(dialog.XuanZeJieGuo, MbXzQx);

    auto w = printWindow(1, A4);
    w->show();
    QVERIFY(w->Document().pageCount() > 0);
    m_prompter.clear();
    w->btn2Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("您电脑中没有安装打印机！")});
    QVERIFY(!w->HasPrinted);
    QVERIFY(w->isVisible());
}

void PrintingTest::startPrivateCups()
{
    QString error;
    QVERIFY2(m_cups.start(Queue, &error), qPrintable(error));
}

void PrintingTest::defaultTemplatesInEveryAccountSet()
{
    const DataPacket onServer =
        query(QStringLiteral("select mbm, mb from dymb where mblx = 'ShdMb' order by mbm"));
    QCOMPARE(onServer.rowCount(), 2);
    QCOMPARE(onServer.value(0, QStringLiteral("mbm")).toString(), Form241);
    QCOMPARE(onServer.value(1, QStringLiteral("mbm")).toString(), A4);
    for (int row = 0; row < 2; ++row) {
        ReportTemplate t;
        QString error;
        QVERIFY2(ReportTemplateXml::read(onServer.value(row, QStringLiteral("mb")).toByteArray(), &t, &error),
                 qPrintable(error));
        if (row == 0) {
            QCOMPARE(t.page.sheetSize(), QSize(2410, 1400));
        } else {
            QCOMPARE(t.page.paper, ReportPaper::A4);
            QVERIFY(!t.page.landscape);
        }
        // Both fit a full note of ten lines on one sheet.
        auto w = printWindow(1, onServer.value(row, QStringLiteral("mbm")).toString());
        w->SetZhi();
        QVERIFY(w->ShowReport());
        QCOMPARE(w->Document().pageCount(), 1);
        QVERIFY2(w->Document().diagnostics.isEmpty(), qPrintable(w->Document().diagnostics.value(0).message));
    }
    // The local cache holds the same templates after the settings load.
    QCOMPARE(cachedTemplate(m_session->cache, A4), onServer.value(1, QStringLiteral("mb")).toByteArray());
}

void PrintingTest::saveAndPrintMarksThePrintedNoteEverywhere()
{
    // The other workstation: its own session (with its session watch) and an open list.
    auto other = std::make_unique<TClientSession>();
    QVERIFY(ConnectAndLogin(other->dm, m_server, QStringLiteral("a"), QStringLiteral("甲")).ok());
    auto otherList = openList();
    CurUser.Name = QStringLiteral("管理员");
    Dm1 = &m_session->dm;
    CmdHub = &m_session->hub;
    DyMbCache = &m_session->cache;

    auto w = std::make_unique<TFrmSonHuoDanXinXi>();
    w->DanJuXianShiFangShi = djxsfsTianJia;
    w->fIsShowModal = true;
    w->ChuShiZhi();
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(!w->EdtDanJuBianHao->text().isEmpty(), WaitMs);
    QVERIFY(w->btn3->isEnabled());
    w->chkAfterSaveAdd->setChecked(false);
    w->CbbKeHuMinCen->setEditText(QStringLiteral("南方建材"));
    w->EdtDinDanHao->setText(QStringLiteral("PO-7788"));
    const QList<QStringList> lines = {
        {QStringLiteral("镀锌角钢"), QStringLiteral("50×5"), QStringLiteral("根"), QStringLiteral("45.5"),
         QStringLiteral("2")},
        {QStringLiteral("膨胀螺栓"), QStringLiteral("M10×80"), QStringLiteral("套"), QStringLiteral("1.2"),
         QStringLiteral("50")},
        {QStringLiteral("防锈漆"), QStringLiteral("5kg"), QStringLiteral("桶"), QStringLiteral("88"),
         QStringLiteral("1")},
    };
    const QStringList captions = {QStringLiteral("商品名称"), QStringLiteral("型号规格"),
                                  QStringLiteral("单位"), QStringLiteral("单价"), QStringLiteral("数量")};
    for (int row = 1; row <= 3; ++row) {
        w->StrGrd1->SetCurrentCell(1, row);
        for (int i = 0; i < captions.size(); ++i)
            w->StrGrd1->setCells(w->GridCol(captions[i]), row, lines[row - 1][i]);
        w->StrGrd1->SetCurrentCell(1, row + 1);
    }

    ModalDriver driver;
    choose(driver, A4, false);
    const int before = m_cups.jobCount();
    w->btn3Click();
    QVERIFY(driver.done());
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("保存成功！")});
    const QString lsh = w->fLSH;
    QVERIFY(!lsh.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), WaitMs);

    const QString pdf = m_cups.nextJob(before);
    QVERIFY2(!pdf.isEmpty(), "the queue wrote the job");
    const QString text = PdfText(pdf);
    const QString number2 = query(QStringLiteral("select djbh from shdzb where lsh = ") + QuotedStr(lsh))
                                .value(0, QStringLiteral("djbh"))
                                .toString();
    QVERIFY(!number2.isEmpty());
    for (const QString &expected :
         {number2, QStringLiteral("南方建材"), QStringLiteral("PO-7788"), QStringLiteral("镀锌角钢"),
          QStringLiteral("膨胀螺栓"), QStringLiteral("防锈漆"), QStringLiteral("贰佰叁拾玖元整"),
          QStringLiteral("华南五金贸易有限公司"), QStringLiteral("送货人"), QStringLiteral("收货人"),
          QStringLiteral("第1页/共1页"), QStringLiteral("制单：管理员")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + text));
    // 3 lines and the default minimum of 10: seven blank rows numbered 4 to 10.
    QCOMPARE(LoneNumbers(PdfText(pdf, true)), QList<int>({4, 5, 6, 7, 8, 9, 10}));
    const QString info = PrivateCups::run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))), qPrintable(info));
    // A4 portrait, within the half point Qt rounds to.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+59[45](\\.\\d+)? x 84[12]"))),
             qPrintable(info));

    // Printed: on the server, and in the other workstation's list through command 1135.
    QCOMPARE(query(QStringLiteral("select ydy from shdzb where lsh = ") + QuotedStr(lsh))
                 .value(0, QStringLiteral("ydy"))
                 .toInt(),
             1);
    const auto otherYdy = [&] {
        const int row = otherList->ClientDataSetZb->findRow(QStringLiteral("lsh"), lsh);
        return row < 0 ? -1 : otherList->ClientDataSetZb->value(row, QStringLiteral("ydy")).toInt();
    };
    QTRY_COMPARE_WITH_TIMEOUT(otherYdy(), 1, WaitMs);
    otherList.reset();
    other->dm.CloseDm();
    other.reset();
    Dm1 = &m_session->dm;
    CmdHub = &m_session->hub;
    DyMbCache = &m_session->cache;
}

void PrintingTest::cancelledChoiceAndVoidNotePrintNothing()
{
    auto list = openList();
    const int row = list->ClientDataSetZb->findRow(QStringLiteral("lsh"), noteLsh(1));
    QVERIFY(row >= 0);
    list->DbGrdEhZb->setCurrentRow(row);
    QCOMPARE(list->CurrentLsh(), noteLsh(1));
    QVERIFY(list->btn9->isEnabled());

    ModalDriver driver;
    driver.when<TfrmDanJuMuBanXuanZe>([](TfrmDanJuMuBanXuanZe *d) {
        if (!d->Loaded)
            return false;
        d->btn2->click();
        return true;
    });
    const int before = m_cups.jobCount();
    QVERIFY(!list->btn9Click());
    QVERIFY(driver.done());
    QTest::qWait(1500);
    QCOMPARE(m_cups.jobCount(), before);
    QCOMPARE(query(QStringLiteral("select ydy from shdzb where lsh = ") + QuotedStr(noteLsh(1)))
                 .value(0, QStringLiteral("ydy"))
                 .toInt(),
             0);
    QVERIFY(m_prompter.calls().isEmpty());

    // A void note: the refusal comes after the template was chosen.
    list->DbGrdEhZb->setCurrentRow(list->ClientDataSetZb->findRow(QStringLiteral("lsh"), noteLsh(2)));
    choose(driver, A4, false);
    QVERIFY(!list->btn9Click());
    QVERIFY(driver.done());
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("此单据已被作废！")});
    QTest::qWait(1000);
    QCOMPARE(m_cups.jobCount(), before);
}

void PrintingTest::previewPrintsThroughThePrintDialog()
{
    // The print dialog is the system's; here it confirms the printer it was given.
    QString dialogPrinter;
    TFrmDaYinBase::SetPrintDialog([&](const RenderedDocument &doc, QWidget *, const QString &printer) {
        dialogPrinter = printer;
        return ReportPrinter::print(doc, printer);
    });
    auto list = openList();
    list->DbGrdEhZb->setCurrentRow(list->ClientDataSetZb->findRow(QStringLiteral("lsh"), noteLsh(1)));
    ModalDriver driver;
    choose(driver, Form241, true);
    bool previewShown = false;
    driver.when<TFrmSonHuoDanDaYin>([&](TFrmSonHuoDanDaYin *w) {
        if (w->Document().pageCount() == 0)
            return false;
        previewShown = w->SEdtedt1->value() == 10 && w->windowTitle() == QStringLiteral("送货单据打印");
        w->SEdtedt1->setValue(12);
        w->btn1->click(); // 重显报表 with 12 lines
        w->btn2->click();
        return true;
    });
    const int before = m_cups.jobCount();
    QVERIFY(list->btn9Click());
    QVERIFY(driver.done());
    QVERIFY(previewShown);
    QCOMPARE(dialogPrinter, Queue);
    const QString pdf = m_cups.nextJob(before);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(LoneNumbers(PdfText(pdf, true)), QList<int>({4, 5, 6, 7, 8, 9, 10, 11, 12}));
    QVERIFY(PdfText(pdf).contains(QStringLiteral("东方机电")));
    QCOMPARE(query(QStringLiteral("select ydy from shdzb where lsh = ") + QuotedStr(noteLsh(1)))
                 .value(0, QStringLiteral("ydy"))
                 .toInt(),
             1);
    // The minimum went with the template into the settings.
    QCOMPARE(
        IniReadInt(QStringLiteral("ShdMb送货单241MinNum"), QStringLiteral("FrmSonHuoDanDaYin"), CurZtIni),
        12);
    TFrmDaYinBase::SetPrintDialog({});
    QVERIFY(exec({QStringLiteral("update shdzb set ydy = 0 where lsh = ") + QuotedStr(noteLsh(1))}));
}

void PrintingTest::templateDialogAddsRenamesDeletesAndRemembers()
{
    const QByteArray valid = cachedTemplate(m_session->cache, A4);
    QDir(m_files.path()).mkpath(QStringLiteral("lower"));
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(m_files.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    };
    QStringList picks = {write(QStringLiteral("A.pmrt"), valid), write(QStringLiteral("lower/a.pmrt"), valid),
                         m_files.filePath(QStringLiteral("lower/a.pmrt")),
                         write(QStringLiteral("x.pmrt.pmrt"), valid),
                         write(QStringLiteral("bad.pmrt"), "not a template")};
    TfrmDanJuMuBanXuanZe::SetOpenFile(
        [&](QWidget *) { return picks.isEmpty() ? QString() : picks.takeFirst(); });
    const auto names = [](TfrmDanJuMuBanXuanZe &d) {
        QStringList list;
        for (int i = 0; i < d.lst1->count(); ++i)
            list << d.lst1->item(i)->text();
        return list;
    };
    const auto onServer = [&] {
        QStringList list;
        const DataPacket p = query(QStringLiteral("select mbm from dymb where mblx = 'ShdMb' order by mbm"));
        for (int row = 0; row < p.rowCount(); ++row)
            list << p.value(row, QStringLiteral("mbm")).toString();
        return list;
    };
    const auto inCache = [&] {
        QStringList list;
        const DataPacket p = m_session->cache.SqlConXiangGuanSeZhi().select(
            QStringLiteral("select mbm from dymb where mblx = 'ShdMb' order by mbm"));
        for (int row = 0; row < p.rowCount(); ++row)
            list << p.value(row, QStringLiteral("mbm")).toString();
        return list;
    };

    {
        TfrmDanJuMuBanXuanZe d;
        d.MuBanLeiXin = QStringLiteral("ShdMb");
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(d.Loaded, WaitMs);
        for (int i = 0; i < 5; ++i)
            d.btn5Click();
        QCOMPARE(names(d), QStringList({Form241, A4, "A", "a(1)", "a(2)", "x"}));
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("此文件不是合法的打印模板文件！")});
        QCOMPARE(onServer(), QStringList({"A", "a(1)", "a(2)", "x", Form241, A4}));
        QCOMPARE(inCache(), onServer());
        d.btn5Click(); // the file dialog cancelled: nothing

        // Renamed to an empty name: accepted as it is.
        d.lst1->setCurrentRow(5);
        m_prompter.answerInput(QString());
        d.btn6Click();
        const auto input = m_prompter.calls().last();
        QCOMPARE(input.kind, Kind::InputText);
        QCOMPARE(input.text, QStringLiteral("请输入新的模板名："));
        QCOMPARE(input.initialText, QStringLiteral("x"));
        QCOMPARE(input.maxLength, 10);
        QCOMPARE(d.lst1->item(5)->text(), QString());
        QVERIFY(onServer().contains(QString()) && !onServer().contains(QStringLiteral("x")));

        // Delete asks; no keeps it, yes removes it on the server and here.
        d.lst1->setCurrentRow(4);
        m_prompter.answerNo();
        d.btn4Click();
        QVERIFY(onServer().contains(QStringLiteral("a(2)")));
        m_prompter.answerYes();
        d.btn4Click();
        QCOMPARE(m_prompter.texts(Kind::YesNo), QStringList(2, QStringLiteral("模板被删除后将无法恢复！")));
        QVERIFY(!onServer().contains(QStringLiteral("a(2)")));
        QVERIFY(!inCache().contains(QStringLiteral("a(2)")));
        QVERIFY(!names(d).contains(QStringLiteral("a(2)")));

        // Preview with a(1) on the queue: the template goes to the temp file.
        d.lst1->setCurrentItem(d.lst1->findItems(QStringLiteral("a(1)"), Qt::MatchExactly).first());
        d.Cbb1->setCurrentIndex(d.Cbb1->findText(Queue));
        d.btn3Click();
        QCOMPARE(d.XuanZeJieGuo, MbXzYl);
        QCOMPARE(d.MuBanMin, QStringLiteral("a(1)"));
        QCOMPARE(d.MubanFileName, CurZtPath + QStringLiteral("temp.pmrt"));
        QCOMPARE(FileBytes(d.MubanFileName), valid);
    }
    {
        // The last template and printer are chosen again; a cancel leaves nothing.
        TfrmDanJuMuBanXuanZe d;
        d.MuBanLeiXin = QStringLiteral("ShdMb");
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(d.Loaded, WaitMs);
        QCOMPARE(d.lst1->currentItem()->text(), QStringLiteral("a(1)"));
        QCOMPARE(d.Cbb1->currentText(), Queue);
        m_prompter.answerYes();
        d.btn4Click();
        d.btn2Click();
        QCOMPARE(d.XuanZeJieGuo, MbXzQx);
        QVERIFY(d.MubanFileName.isEmpty());
    }
    {
        // The remembered template is gone: the first one is chosen.
        TfrmDanJuMuBanXuanZe d;
        d.MuBanLeiXin = QStringLiteral("ShdMb");
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(d.Loaded, WaitMs);
        QCOMPARE(d.lst1->currentRow(), 0);
    }
    {
        // A kind without templates (its default template taken out of the local cache).
        m_session->cache.SqlConXiangGuanSeZhi().execute(
            QStringLiteral("delete from dymb where mblx = 'TbTjRbbMb'"));
        m_prompter.clear();
        TfrmDanJuMuBanXuanZe d;
        d.MuBanLeiXin = QStringLiteral("TbTjRbbMb");
        d.show();
        QTRY_VERIFY_WITH_TIMEOUT(d.Loaded, WaitMs);
        QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("没有可用打印模板！")});
        d.btn1Click();
        QCOMPARE(m_prompter.texts(Kind::Hint).last(), QStringLiteral("请选择一个模板"));
    }
    TfrmDanJuMuBanXuanZe::SetOpenFile({});
    QVERIFY(exec(
        {QStringLiteral("delete from dymb where mblx = 'ShdMb' and mbm not in ('送货单A4', '送货单241')")}));
}

void PrintingTest::designedTemplateReachesServerCacheAndOtherClients()
{
    const QByteArray original = serverTemplate(Form241);
    QVERIFY(!original.isEmpty());
    auto w = printWindow(1, Form241);
    w->show();
    QVERIFY(w->Document().pageCount() == 1);

    // Closed without saving: nothing is sent, the preview is rebuilt.
    int calls = 0;
    bool sawData = false;
    TFrmDaYinBase::SetDesigner([&](const QString &, const ReportDataSources &sources, QWidget *) {
        ++calls;
        sawData = sources.hasDataset(QStringLiteral("主表")) && sources.hasDataset(QStringLiteral("空行")) &&
                  sources.function(QStringLiteral("f最少打印行"));
        return false;
    });
    w->btn3Click();
    QCOMPARE(calls, 1);
    QVERIFY(sawData);
    QCOMPARE(serverTemplate(Form241), original);
    QVERIFY(m_prompter.calls().isEmpty());

    // Saved with a changed title: server, local cache and preview follow.
    int round = 0;
    TFrmDaYinBase::SetDesigner([&](const QString &file, const ReportDataSources &, QWidget *) {
        ReportTemplate t;
        QString error;
        if (!ReportTemplateXml::load(file, &t, &error))
            return false;
        t.bands[0].objects[1].text =
            round++ == 0 ? QStringLiteral("送货单（客户联）") : QStringLiteral("送货单（存根联）");
        return ReportTemplateXml::save(t, file, &error);
    });
    w->btn3Click();
    QVERIFY2(m_prompter.calls().isEmpty(), qPrintable(m_prompter.describe()));
    const QByteArray changed = FileBytes(w->MuBanFile);
    QVERIFY(changed != original);
    QCOMPARE(serverTemplate(Form241), changed);
    QCOMPARE(cachedTemplate(m_session->cache, Form241), changed);
    bool shown = false;
    for (const RenderedItem &item : w->Document().pages.value(0).items)
        shown = shown || item.text == QStringLiteral("送货单（客户联）");
    QVERIFY(shown);

    // A template the server no longer has: refused, the cache is left alone.
    w->MuBanMin = QStringLiteral("不存在");
    w->btn3Click();
    QCOMPARE(m_prompter.texts(Kind::Hint), QStringList{QStringLiteral("保存模板失败！此模板不存在！")});
    TFrmDaYinBase::SetDesigner({});

    // Another workstation (its own local folder) has it after its next settings load.
    const QString dataPath = AppInfo.DataPath;
    const TUser me = CurUser;
    QTemporaryDir otherRoot;
    AppInfo.DataPath = otherRoot.path() + QLatin1Char('/');
    {
        TClientSession other;
        QVERIFY(ConnectAndLogin(other.dm, m_server, QStringLiteral("a"), QStringLiteral("甲")).ok());
        QDir().mkpath(CurZtPath);
        QVERIFY(LoadXtSzAndTemplates(other.dm, other.cache).ok());
        QVERIFY(CurZtPath.startsWith(otherRoot.path()));
        QCOMPARE(cachedTemplate(other.cache, Form241), changed);
        other.dm.CloseDm();
    }
    AppInfo.DataPath = dataPath;
    CurUser = me;
    SetCurZt(QStringLiteral("账套a"), QStringLiteral("a"));
    Dm1 = &m_session->dm;
    CmdHub = &m_session->hub;
    DyMbCache = &m_session->cache;
    QVERIFY(Dm1->dmMbXg(QStringLiteral("ShdMb"), Form241, original, qxDaYinMuBanGuanLi).ok());
}

void PrintingTest::exportsAreReadBackByRealTools()
{
    auto w = printWindow(1, Form241);
    w->show();
    QVERIFY(w->Document().pageCount() == 1);
    QString target;
    w->ExportHooks.askFileName = [&](QWidget *, const QString &, const QString &, const QString &) {
        return target;
    };
    w->ExportHooks.confirmOverwrite = [](QWidget *, const QStringList &) { return true; };
    w->ExportHooks.askResolution = [](QWidget *) { return 100; };
    const QString customer = QStringLiteral("东方机电");
    const auto exportTo = [&](ReportExportFormat format, const QString &name) {
        target = m_files.filePath(name);
        return w->Export(format) && QFileInfo(target).size() > 0;
    };

    QVERIFY(exportTo(ReportExportFormat::Pdf, QStringLiteral("note.pdf")));
    QVERIFY(PdfText(target).contains(QStringLiteral("壹佰柒拾伍元整")));
    QVERIFY(PdfText(target).contains(customer));

    QVERIFY(exportTo(ReportExportFormat::Jpeg, QStringLiteral("note.jpg")));
    const QImage jpeg(target);
    QVERIFY(!jpeg.isNull());
    QVERIFY2(qAbs(jpeg.width() - 949) <= 2 && qAbs(jpeg.height() - 551) <= 2,
             qPrintable(QStringLiteral("%1×%2").arg(jpeg.width()).arg(jpeg.height())));

    QVERIFY(exportTo(ReportExportFormat::Html, QStringLiteral("note.html")));
    QVERIFY(QString::fromUtf8(FileBytes(target)).contains(customer));

    const QString cells = QStringLiteral(R"(
import sys
name = sys.argv[1]
if name.endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(name).active
    values = [str(c.value) for row in ws.iter_rows() for c in row if c.value is not None]
else:
    import xml.etree.ElementTree as ET
    values = [e.text for e in ET.parse(name).iter() if e.tag.endswith('}Data') and e.text]
print('\n'.join(values))
)");
    QVERIFY(exportTo(ReportExportFormat::Xlsx, QStringLiteral("note.xlsx")));
    QString values = PrivateCups::run(python(), {QStringLiteral("-c"), cells, target});
    QVERIFY2(values.contains(customer) && values.contains(QStringLiteral("六角螺母")), qPrintable(values));

    QVERIFY(exportTo(ReportExportFormat::ExcelXml, QStringLiteral("note.xml")));
    values = PrivateCups::run(python(), {QStringLiteral("-c"), cells, target});
    QVERIFY2(values.contains(customer) && values.contains(QStringLiteral("平垫圈")), qPrintable(values));

    QVERIFY(exportTo(ReportExportFormat::Rtf, QStringLiteral("note.rtf")));
    const QString outDir = m_files.filePath(QStringLiteral("rtf-pdf"));
    PrivateCups::run(QStringLiteral("soffice"),
                     {QStringLiteral("-env:UserInstallation=") +
                          QUrl::fromLocalFile(m_files.filePath(QStringLiteral("lo"))).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                      QStringLiteral("--outdir"), outDir, target});
    const QString rtfText =
        PdfText(outDir + QStringLiteral("/note.pdf")).remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(rtfText.contains(customer), qPrintable(rtfText));

    // A cancelled export writes nothing.
    target.clear();
    QVERIFY(!w->Export(ReportExportFormat::Pdf));
    QVERIFY(m_prompter.unexpected().isEmpty());
}

QTEST_MAIN(PrintingTest)
#include "PrintingTest.moc"
