#pragma once

#include "client/statistics/TonJiBase.h"

class QChart;
class QChartView;
class QCheckBox;

// Base of the sales charts: the amount of the lines in force summed by one
// grouping over the chosen period, as a grid with a total and as a line chart
// ("3D" draws it with depth). Day, month and year rows come in calendar order
// with 0 for periods without sales; by name, every known name appears.
class TFrmTonJiTuBiaoBase : public TFrmTonJiBase {
    Q_OBJECT
public:
    TFrmTonJiTuBiaoBase(TTuBiaoFenZu kind, QWidget *AOwner = nullptr);

    QWidget *ts2 = nullptr;
    QChartView *DbChart1 = nullptr;
    QCheckBox *Chk1 = nullptr; // 3D
    QCheckBox *Chk2 = nullptr; // 显示销售额为0的记录

    TTuBiaoFenZu Kind() const { return m_kind; }

    bool OpenDb() override;
    void SetJieGuoCap() override;
    // The statement OpenDb sends.
    QString OpenDbSql() const;

    void cbb3Change();
    void Chk1Click();
    void Chk2Click();
    // Draws the series from the rows the grid shows.
    void SetIns();

    // What the chart shows now: labels and values of its points, and whether it
    // is drawn with depth.
    QStringList ChartLabels() const;
    QList<double> ChartValues() const;
    bool ChartIs3D() const;
    QChart *Chart() const;

protected:
    void AfterShow() override;
    DataPacket TonJiTiaoJianCds(const TTonJiTiaoJian &c) const override;

private:
    QStringList ZeroRowNames() const;
    TTuBiaoFenZu m_kind;
    QStringList m_labels;
    QList<double> m_values;
};
