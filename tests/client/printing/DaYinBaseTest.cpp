// The print windows without a server: report functions, blank rows, aliases,
// zoom, the stored minimum, loading failures and the template naming rule.

#include "client/core/ClientGlobals.h"
#include "client/printing/BaoBiaoDaYinBase.h"
#include "client/printing/DanJuDaYinBase.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ScriptedPrompter.h"
#include "shared/DefaultColInfos.h"
#include "shared/Ini.h"
#include "shared/XtszInfo.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString LoadFailed = QStringLiteral("载入模板文件失败！请重试。错误号：200909051434");

std::unique_ptr<TFrmSonHuoDanDaYin> NoteWindow()
{
    std::unique_ptr<TFrmSonHuoDanDaYin> w(
        static_cast<TFrmSonHuoDanDaYin *>(TDaYinClass::Of<TFrmSonHuoDanDaYin>().create(nullptr)));
    return w;
}

DataPacket Lines(int count)
{
    DataPacket p;
    p.fields = {{QStringLiteral("XH"), FieldType::Integer, 0, 0},
                {QStringLiteral("SPMC"), FieldType::Text, 100, 0}};
    for (int i = 1; i <= count; ++i)
        p.rows.append({i, QStringLiteral("商品%1").arg(i)});
    return p;
}

// A statistics print window as the statistics windows make them.
class TestBaoBiaoDaYin : public TFrmBaoBiaoDaYinBase {
public:
    using TFrmBaoBiaoDaYinBase::TFrmBaoBiaoDaYinBase;
    int otherCds = 0;
    void SetOtherCds() override { ++otherCds; }

protected:
    void FuChuZhi() override
    {
        ZbzdSetPro = &DanJuZbzdSet;
        TonJiTiaoJianAliases = {QStringLiteral("KHMC=客户名称")};
    }
};

} // namespace

class DaYinBaseTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        CurZtPath = m_dir->path() + QLatin1Char('/');
        CurZtIni = CurZtPath + QStringLiteral("Set.Ini");
        CurUser = TUser();
        CurUser.Name = QStringLiteral("张三");
        m_prompter.clear();
        m_scope = std::make_unique<ScopedPrompter>(m_prompter);
    }
    void cleanup()
    {
        m_scope.reset();
        QVERIFY2(m_prompter.unexpected().isEmpty(), qPrintable(m_prompter.describe()));
    }

    void reportFunctions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("digit 7") << "f单个整数转中文数" << QVariantList{7} << QVariant(QStringLiteral("柒"));
        QTest::newRow("digit -3") << "f单个整数转中文数" << QVariantList{-3}
                                  << QVariant(QStringLiteral("叁"));
        QTest::newRow("digit 0") << "F单个整数转中文数" << QVariantList{0} << QVariant(QStringLiteral("零"));
        QTest::newRow("digit 12 stays a numeral")
            << "f单个整数转中文数" << QVariantList{12} << QVariant(QStringLiteral("贰"));
        QTest::newRow("money 0") << "f数字转大写金额" << QVariantList{0}
                                 << QVariant(QStringLiteral("零元整"));
        QTest::newRow("money 175") << "f数字转大写金额" << QVariantList{QStringLiteral("175.00")}
                                   << QVariant(QStringLiteral("壹佰柒拾伍元整"));
        QTest::newRow("lines") << "f细项记录数" << QVariantList{} << QVariant(3);
        QTest::newRow("minimum") << "f最少打印行" << QVariantList{} << QVariant(10);
        QTest::newRow("unknown") << "f没有这个函数" << QVariantList{1} << QVariant(0);
    }
    void reportFunctions()
    {
        QFETCH(QString, name);
        QFETCH(QVariantList, args);
        QFETCH(QVariant, expected);
        auto w = NoteWindow();
        w->CdsCb = Lines(3);
        const QVariant got = w->FrxRpt1UserFunction(name, args);
        QCOMPARE(got.toString(), expected.toString());
        QCOMPARE(w->fFunResult.toString(), expected.toString());
        // Templates reach the same functions through the data sources.
        const ReportDataSources sources = w->Sources();
        if (const ReportFunction *f = sources.function(name))
            QCOMPARE(f->call(args).toString(), expected.toString());
        else
            QCOMPARE(name, QStringLiteral("f没有这个函数"));
    }

    void blankRows_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("3 of 10") << 3 << 10 << QList<int>{4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("12 of 10") << 12 << 10 << QList<int>{};
        QTest::newRow("12 of 12") << 12 << 12 << QList<int>{};
        QTest::newRow("12 of 13") << 12 << 13 << QList<int>{13};
        QTest::newRow("none of 1") << 0 << 1 << QList<int>{1};
    }
    void blankRows()
    {
        QFETCH(int, lines);
        QFETCH(int, minimum);
        QFETCH(QList<int>, numbers);
        auto w = NoteWindow();
        w->CdsCb = Lines(lines);
        w->SEdtedt1->setValue(minimum);
        w->buKonhang();
        QList<int> got;
        for (const QVariantList &row : w->CdsKongHang.rows)
            got << row.value(0).toInt();
        QCOMPARE(got, numbers);
        QVERIFY(w->Sources().fieldIndex(QStringLiteral("空行"), QStringLiteral("序号")) >= 0);
    }

    void datasetsAndAliases()
    {
        XtszInfo.GonSiMin = QStringLiteral("华南五金");
        auto w = NoteWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("送货单据打印"));
        QCOMPARE(w->ZbAliases.first(), QStringLiteral("DJBH=单据编号"));
        QVERIFY(!w->ZbAliases.join(QLatin1Char(',')).contains(QStringLiteral("LSH")));
        QCOMPARE(w->CbAliases, QStringList({"XH=序号", "SPMC=商品名称", "XHGG=型号规格", "DW=单位", "DJ=单价",
                                            "SL=数量", "JE=金额", "BZ=备注"}));
        const ReportDataSources s = w->Sources();
        QCOMPARE(s.datasetNames().size(), 4);
        const DataPacket *settings = s.dataset(QStringLiteral("系统设置"));
        QVERIFY(settings && settings->rowCount() == 1);
        QCOMPARE(settings->value(0, QStringLiteral("gsm")).toString(), QStringLiteral("华南五金"));
        QCOMPARE(settings->value(0, QStringLiteral("Dlyh")).toString(), QStringLiteral("张三"));
        QVERIFY(s.fieldIndex(QStringLiteral("系统设置"), QStringLiteral("当前操作员")) >= 0);
        QVERIFY(s.fieldIndex(QStringLiteral("系统设置"), QStringLiteral("公司名称")) >= 0);
        QCOMPARE(s.functions().size(), 4);

        TestBaoBiaoDaYin report;
        report.FormCreate();
        QCOMPARE(report.ZbAliases.first(), QStringLiteral("DJBH=单据编号"));
        const ReportDataSources r = report.Sources();
        QVERIFY(r.hasDataset(QStringLiteral("主表")) && r.hasDataset(QStringLiteral("统计条件")));
        QVERIFY(!r.hasDataset(QStringLiteral("空行")));
        QVERIFY(r.fieldIndex(QStringLiteral("统计条件"), QStringLiteral("客户名称")) <
                0); // no such field yet
        QCOMPARE(r.functions().size(), 2);
        QVERIFY(report.SetZhi());
    }

    void storedMinimumIsKeptPerTemplateAndBounded()
    {
        IniWriteInt(QStringLiteral("ShdMb送货单A4MinNum"), QStringLiteral("FrmSonHuoDanDaYin"), 80, CurZtIni);
        IniWriteInt(QStringLiteral("ShdMb送货单241MinNum"), QStringLiteral("FrmSonHuoDanDaYin"), 0, CurZtIni);
        const auto minimumFor = [](const QString &name) {
            auto w = NoteWindow();
            w->MuBanLeiXin = QStringLiteral("ShdMb");
            w->MuBanMin = name;
            w->SetZhi();
            return w->SEdtedt1->value();
        };
        QCOMPARE(minimumFor(QStringLiteral("送货单A4")), 50);
        QCOMPARE(minimumFor(QStringLiteral("送货单241")), 1);
        QCOMPARE(minimumFor(QStringLiteral("另一个")), 10);
    }

    void zoomListSetsThePreview()
    {
        auto w = NoteWindow();
        QCOMPARE(w->Cbb1->count(), 9);
        QCOMPARE(w->Cbb1->currentText(), QStringLiteral("100%"));
        w->Cbb1->setCurrentText(QStringLiteral("25%"));
        QCOMPARE(w->frxprvw1->zoom(), 0.25);
        w->Cbb1->setCurrentText(QStringLiteral("500%"));
        QCOMPARE(w->frxprvw1->zoom(), 5.0);
    }

    void missingTemplateIsANoticeAndNoPrint()
    {
        auto w = NoteWindow();
        w->MuBanFile = CurZtPath + QStringLiteral("nothing.pmrt");
        QVERIFY(!w->ZhiJieDaYin());
        QVERIFY(!w->HasPrinted);
        QVERIFY(!w->ShowReport());
        QFile broken(CurZtPath + QStringLiteral("broken.pmrt"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<PellomarReport version=\"1\"><Bands><Band");
        broken.close();
        w->MuBanFile = broken.fileName();
        QVERIFY(!w->ShowReport());
        QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
                 QStringList({LoadFailed, LoadFailed, LoadFailed}));
    }

    void designNeedsRight8()
    {
        CurUser.QuanXian = QString(30, QLatin1Char('1'));
        CurUser.QuanXian[7] = QLatin1Char('0');
        int designerCalls = 0;
        TFrmDaYinBase::SetDesigner([&](const QString &, const ReportDataSources &, QWidget *) {
            ++designerCalls;
            return false;
        });
        auto w = NoteWindow();
        w->btn3Click();
        QCOMPARE(designerCalls, 0);
        QCOMPARE(m_prompter.texts(ScriptedPrompter::Kind::Hint),
                 QStringList{QStringLiteral("此操作需要：打印模板管理 权限！")});
        TFrmDaYinBase::SetDesigner({});
    }

    void addedTemplateNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "/x/送货单.pmrt" << QStringList{} << "送货单";
        QTest::newRow("taken") << "/x/送货单.pmrt" << QStringList{"送货单"} << "送货单(1)";
        QTest::newRow("case ignored") << "a.pmrt" << QStringList{"A"} << "a(1)";
        QTest::newRow("twice") << "a.pmrt" << QStringList{"A", "a(1)"} << "a(2)";
        QTest::newRow("every extension") << "/t/x.pmrt.pmrt" << QStringList{} << "x";
        QTest::newRow("other case of extension kept") << "y.PMRT" << QStringList{} << "y";
        QTest::newRow("long name kept")
            << "一二三四五六七八九十十一.pmrt" << QStringList{} << "一二三四五六七八九十十一";
    }
    void addedTemplateNames()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, listed);
        QFETCH(QString, name);
        QCOMPARE(TfrmDanJuMuBanXuanZe::NameForFile(
                     file, [&](const QString &c) { return listed.contains(c, Qt::CaseInsensitive); }),
                 name);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompter m_prompter;
    std::unique_ptr<ScopedPrompter> m_scope;
};

QTEST_MAIN(DaYinBaseTest)
#include "DaYinBaseTest.moc"
