#include "client/statistics/TonJiTuBiaoBase.h"

#include "controls/ColsGrid.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/Decimal.h"
#include "platform/grid/DataGrid.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>

namespace {

// The line colour of the series (RGB 68, 102, 163).
const QColor LineColour(0x44, 0x66, 0xA3);

// Point colours: well apart in hue, the same for the same position every time.
QColor PointColour(int i)
{
    static const QList<QColor> palette = {
        QColor(0xFF, 0x00, 0x00), QColor(0x00, 0x80, 0x00), QColor(0xFF, 0xFF, 0x00),
        QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80),
        QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0x80, 0x80), QColor(0x00, 0x00, 0x80),
        QColor(0x80, 0x00, 0x00), QColor(0x00, 0xFF, 0x00), QColor(0x80, 0x80, 0x00),
        QColor(0x80, 0x00, 0x80), QColor(0xC0, 0xC0, 0xC0), QColor(0x00, 0xFF, 0xFF),
    };
    return palette.at(i % palette.size());
}

TTuBiaoRiQi PresetsOf(TTuBiaoFenZu kind)
{
    switch (kind) {
    case TTuBiaoFenZu::AnRi:
        return TTuBiaoRiQi::AnRi;
    case TTuBiaoFenZu::AnYue:
        return TTuBiaoRiQi::AnYue;
    case TTuBiaoFenZu::AnNian:
        return TTuBiaoRiQi::AnNian;
    default:
        return TTuBiaoRiQi::AnMinCen;
    }
}

double ToNumber(const QVariant &v)
{
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toDouble();
    return v.toDouble();
}

} // namespace

TFrmTonJiTuBiaoBase::TFrmTonJiTuBiaoBase(TTuBiaoFenZu kind, QWidget *AOwner)
    : TFrmTonJiBase(AOwner), m_kind(kind)
{
    setWindowTitle(QStringLiteral("统计图表基础窗口"));
    AddTiaoJianPanel(PresetsOf(kind));
    switch (kind) {
    case TTuBiaoFenZu::AnJinSouRen:
        Tj->pnl8->hide();
        break;
    case TTuBiaoFenZu::AnKeHu:
        Tj->pnl3->hide();
        break;
    case TTuBiaoFenZu::AnSangPinMin:
        Tj->pnl5->hide();
        break;
    case TTuBiaoFenZu::AnSangPin:
        Tj->pnl5->hide();
        Tj->pnl6->hide();
        break;
    default:
        break;
    }

    Chk2 = new QCheckBox(QStringLiteral("显示销售额为0的记录"), tlb1);
    Chk2->setChecked(true);
    ToolRight->addWidget(Chk2);

    ts2 = new QWidget;
    auto *v = new QVBoxLayout(ts2);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->addStretch(1);
    Chk1 = new QCheckBox(QStringLiteral("3D"), ts2);
    top->addWidget(Chk1);
    v->addLayout(top);
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("折线图"));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->hide();
    DbChart1 = new QChartView(chart, ts2);
    DbChart1->setRenderHint(QPainter::Antialiasing);
    v->addWidget(DbChart1, 1);
    pgc2->addTab(ts2, QStringLiteral("折线图"));

    connect(Chk1, &QCheckBox::toggled, this, &TFrmTonJiTuBiaoBase::Chk1Click);
    if (kind != TTuBiaoFenZu::AnSangPin)
        connect(Chk2, &QCheckBox::toggled, this, &TFrmTonJiTuBiaoBase::Chk2Click);
}

QChart *TFrmTonJiTuBiaoBase::Chart() const
{
    return DbChart1->chart();
}

void TFrmTonJiTuBiaoBase::AfterShow()
{
    cbb3Change();
    connect(Tj->cbb3, &QComboBox::currentIndexChanged, this, &TFrmTonJiTuBiaoBase::cbb3Change);
    Tj->LoadWordLists();
    pgc2->setCurrentIndex(0);
}

void TFrmTonJiTuBiaoBase::cbb3Change()
{
    Tj->cbb3Change();
}

DataPacket TFrmTonJiTuBiaoBase::TonJiTiaoJianCds(const TTonJiTiaoJian &c) const
{
    DataPacket p = TFrmTonJiBase::TonJiTiaoJianCds(c);
    p.fields.append({QStringLiteral("DanJuZuangTai"), FieldType::Text, 10, 0});
    p.fields.append({QStringLiteral("SangPinMinCen"), FieldType::Text, 100, 0});
    p.fields.append({QStringLiteral("XinHaoGuiGe"), FieldType::Text, 20, 0});
    // Field order: QiRi, ZhiRi, WangLaiDanWei, JinSouRen, DanJuZuangTai, SangPinMinCen, XinHaoGuiGe.
    p.rows[0] << TiaoJianOrBuXian(c.ZuangTai, c.ZuangTaiText) << TiaoJianOrBuXian(c.SpMc, c.SpMcMin)
              << TiaoJianOrBuXian(c.Xhgg, c.XhggMin);
    return p;
}

QString TFrmTonJiTuBiaoBase::OpenDbSql() const
{
    return TuBiaoSql(m_kind, Zbzd, Zst, fSqlTiaoJian);
}

QStringList TFrmTonJiTuBiaoBase::ZeroRowNames() const
{
    QComboBox *box = nullptr;
    switch (m_kind) {
    case TTuBiaoFenZu::AnJinSouRen:
        box = Tj->CbbYeWuYuan;
        break;
    case TTuBiaoFenZu::AnKeHu:
        box = Tj->cbbWldw;
        break;
    case TTuBiaoFenZu::AnSangPinMin:
        box = Tj->CbbSpmc;
        break;
    default:
        return {};
    }
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

bool TFrmTonJiTuBiaoBase::OpenDb()
{
    if (m_kind != TTuBiaoFenZu::AnSangPin)
        Chk2Click();
    const QDate start = fTiaoJian.QiRi, end = fTiaoJian.ZhiRi;
    const QStringList names = ZeroRowNames();
    const TTuBiaoFenZu kind = m_kind;
    const bool ok = LoadResult(OpenDbSql(), [=](DataPacket &p) {
        AddZeroRows(kind, p, start, end, names);
        SortByPeriod(kind, p);
    });
    if (!ok)
        return false;
    FormatCds(Zbzd, ClientDataSetZb);
    SetIns();
    return true;
}

void TFrmTonJiTuBiaoBase::SetJieGuoCap()
{
    SetHeJiFooter(DbGrdEh1, {QStringLiteral("XSJE")});
}

void TFrmTonJiTuBiaoBase::Chk2Click()
{
    ClientDataSetZb->setFilter(QStringLiteral("xsje <> 0"));
    ClientDataSetZb->setFiltered(!Chk2->isChecked());
    SetIns();
}

void TFrmTonJiTuBiaoBase::Chk1Click()
{
    SetIns();
}

bool TFrmTonJiTuBiaoBase::ChartIs3D() const
{
    return Chk1->isChecked();
}

QStringList TFrmTonJiTuBiaoBase::ChartLabels() const
{
    return m_labels;
}

QList<double> TFrmTonJiTuBiaoBase::ChartValues() const
{
    return m_values;
}

void TFrmTonJiTuBiaoBase::SetIns()
{
    QChart *chart = Chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);
    m_labels.clear();
    m_values.clear();

    const QString labelField = TuBiaoLabelField(m_kind);
    const int labelColumn = ClientDataSetZb->fieldIndex(labelField);
    const int valueColumn = ClientDataSetZb->fieldIndex(QStringLiteral("xsje"));
    if (labelColumn < 0 || valueColumn < 0)
        return;
    for (int r = 0; r < ClientDataSetZb->rowCount(); ++r) {
        m_labels << ClientDataSetZb->displayText(r, labelColumn);
        m_values << ToNumber(ClientDataSetZb->value(r, valueColumn));
    }
    const int n = int(m_values.size());

    double low = 0, high = 0;
    for (double y : m_values) {
        low = std::min(low, y);
        high = std::max(high, y);
    }
    if (high == low)
        high = low + 1;
    const bool depth = ChartIs3D();
    // Depth: the line drawn again behind and up-right, the band between them filled.
    const double dx = 0.25, dy = (high - low) * 0.06;

    auto *axisX = new QCategoryAxis;
    axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QStringList used;
    for (int i = 0; i < n; ++i) {
        // The axis needs distinct texts; a repeated label gets invisible padding.
        QString label = m_labels.at(i);
        while (used.contains(label))
            label += QChar(0x200B);
        used << label;
        axisX->append(label, i);
    }
    axisX->setRange(-0.5, std::max(0, n - 1) + 0.5 + (depth ? dx : 0));
    axisX->setLabelsAngle(n > 12 ? -60 : 0);
    auto *axisY = new QValueAxis;
    axisY->setRange(low, high + (depth ? dy : 0));
    axisY->applyNiceNumbers();
    axisY->setLabelFormat(QStringLiteral("%.2f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);

    const auto attach = [&](QAbstractSeries *s) {
        chart->addSeries(s);
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    };
    if (depth) {
        // One face per segment: a parallelogram never twists where the line turns.
        for (int i = 0; i + 1 < n; ++i) {
            auto *back = new QLineSeries;
            auto *front = new QLineSeries;
            back->append(i + dx, m_values.at(i) + dy);
            back->append(i + 1 + dx, m_values.at(i + 1) + dy);
            front->append(i, m_values.at(i));
            front->append(i + 1, m_values.at(i + 1));
            auto *face = new QAreaSeries(back, front);
            face->setColor(m_values.at(i + 1) >= m_values.at(i) ? LineColour.lighter(170)
                                                                : LineColour.lighter(130));
            face->setBorderColor(LineColour.darker(120));
            attach(face);
        }
    }
    auto *line = new QLineSeries;
    line->setColor(LineColour);
    QPen pen(LineColour);
    pen.setWidth(2);
    line->setPen(pen);
    auto *points = new QScatterSeries;
    points->setMarkerShape(QScatterSeries::MarkerShapeRotatedRectangle);
    points->setMarkerSize(12);
    points->setBorderColor(Qt::black);
    for (int i = 0; i < n; ++i) {
        line->append(i, m_values.at(i));
        points->append(i, m_values.at(i));
    }
    attach(line);
    attach(points);
    for (int i = 0; i < n; ++i)
        points->setPointConfiguration(i, QXYSeries::PointConfiguration::Color, PointColour(i));
}
