#pragma once

#include "client/statistics/TonJiTiaoJian.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;

// The condition page of the statistics windows: date range with presets,
// document status, customer, handler, product name and model. It reads the
// conditions into a TTonJiTiaoJian and fills its value boxes from the word lists.
class TTonJiTiaoJianPanel : public QWidget {
    Q_OBJECT
public:
    explicit TTonJiTiaoJianPanel(TTuBiaoRiQi presets, QWidget *parent = nullptr);

    // Date range
    QFrame *pnl1 = nullptr;
    QComboBox *cbb3 = nullptr;
    QDateEdit *dtpQ = nullptr;
    QDateEdit *dtpZ = nullptr;
    // Status
    QFrame *pnl2 = nullptr;
    QCheckBox *ChkDanJuZuangTai = nullptr;
    QComboBox *CbbDanJuZuangTai = nullptr;
    // Customer, handler, product name, model
    QFrame *pnl3 = nullptr;
    QCheckBox *chkWldw = nullptr;
    QComboBox *cbbWldwGx = nullptr;
    QComboBox *cbbWldw = nullptr;
    QFrame *pnl8 = nullptr;
    QCheckBox *ChkYwy = nullptr;
    QComboBox *CbbYeWuYuanGx = nullptr;
    QComboBox *CbbYeWuYuan = nullptr;
    QFrame *pnl5 = nullptr;
    QCheckBox *ChkSpMc = nullptr;
    QComboBox *CbbSpmcGx = nullptr;
    QComboBox *CbbSpmc = nullptr;
    QFrame *pnl6 = nullptr;
    QCheckBox *ChkXhgg = nullptr;
    QComboBox *CbbXhggGx = nullptr;
    QComboBox *CbbXhgg = nullptr;

    TTuBiaoRiQi PresetKind() const { return m_presets; }
    // Sets both pickers from the chosen preset on `today`.
    void cbb3Change(const QDate &today);
    void cbb3Change();
    // Trims the typed values and reads every condition.
    TTonJiTiaoJian Read();
    // The four word lists of the value boxes in one call; false (and the
    // notice shown) when the call failed.
    bool LoadWordLists();

private:
    void EnableControls();
    TTuBiaoRiQi m_presets;
};

// Fills a combo box's items from the first field of every row (replacing them).
class DataPacket;
void FillCbbFromXml(QComboBox *box, const DataPacket &packet);
