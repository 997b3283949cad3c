#pragma once

#include "client/core/BaseForm.h"
#include "shared/ColInfo.h"

#include <QStringList>

class DataGrid;
class DataSetModel;
class QFrame;
class QLabel;
class QPushButton;

// The words of one word list in offering order (position = index + 1); the
// editing steps of the word-list window, free of widgets.
class TCangYonCiLieBiao {
public:
    QStringList Words;

    // Appends the trimmed word; false (nothing changed) when it is blank.
    bool Add(const QString &word);
    bool Remove(int index);
    // Exchange with the neighbour; false at the ends (nothing changed).
    bool MoveUp(int index);
    bool MoveDown(int index);
    // "delete from" the table, then one insert per word numbered from 1.
    QStringList SaveSql(const QString &tbName, const QString &fieldName) const;
};

// "常用词管理": one word list (customers, products, models or units) edited as
// a whole and saved in one transaction that replaces the table.
class TFrmCangYonCiGuanLi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCangYonCiGuanLi(QWidget *AOwner = nullptr);

    QFrame *pnl2 = nullptr;
    QLabel *lbl1 = nullptr;
    DataGrid *DbGrd1 = nullptr;
    DataSetModel *Cds2 = nullptr;
    QFrame *pnl1 = nullptr;
    QPushButton *btn2 = nullptr; // 向上移动
    QPushButton *btn1 = nullptr; // 删除记录
    QPushButton *btn3 = nullptr; // 添加记录
    QPushButton *btn4 = nullptr; // 向下移动
    QFrame *pnl3 = nullptr;      // red while there are unsaved changes
    QPushButton *btn5 = nullptr; // 保存修改

    bool FHandChange = false;
    QString fsql;
    QString fTbName;
    QString fFieldName;
    TCols_vt Lbzd;

    void ChuShiZhi() override;

    void btn1Click();
    void btn2Click();
    void btn3Click();
    void btn4Click();
    void btn5Click();

    const QStringList &Words() const { return m_list.Words; }
    int CurrentIndex() const;

    // Asks before closing with unsaved changes.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool Load();
    // Shows the list again with `current` as the current row.
    void ShowList(int current);
    void SetChanged(bool changed);
    void SizeColumns();

    TCangYonCiLieBiao m_list;
    bool m_loaded = false;
};

// Opens the word-list dialog modally for one of the four lists.
void OpenCangYonCiGuanLi(QWidget *owner, const QString &tbName, const QString &caption, const QString &query,
                         TLbzdSetProcedure columnSet);
