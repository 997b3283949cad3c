#pragma once

#include "client/core/BaseForm.h"

#include <QDate>

class QComboBox;
class QLineEdit;
class QPushButton;

// A numbering rule as the dialog shows it: prefix and the digits of year,
// month, day and running number.
struct TBianHaoGeShi {
    QString Qz = QStringLiteral("No.");
    int NianWei = 4;
    int YueWei = 2;
    int RiWei = 0;
    int SxhWei = 3;

    // From the stored prefix and four-digit code; a code of any other length
    // counts as "4203", a year digit that is no digit as 4.
    static TBianHaoGeShi FromStored(const QString &qz, const QString &bhw);
    // The stored code: year × 1000 + month × 100 + day × 10 + running digits.
    QString Code() const;
    // The first number of `date` under this rule ("No.202403001").
    QString Sample(const QDate &date) const;

    bool operator==(const TBianHaoGeShi &) const = default;
};

// "编号规则设置": the numbering rule of one document type (RuleName, the
// header table's name), from which the server forms new document numbers.
class TFrmBianHaoBuiZe : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmBianHaoBuiZe(QWidget *AOwner = nullptr);

    void ChuShiZhi() override;

    // Reads the stored rule into the controls; false (after the message) on failure.
    bool LoadRule();
    bool Loaded() const { return m_loaded; }
    void btnSaveClick();
    // The rule the controls stand for now.
    TBianHaoGeShi DialogRule() const;

    QString RuleName = QStringLiteral("shdzb");
    // The day the sample is shown for.
    QDate Today = QDate::currentDate();

    QLineEdit *edtBhqz = nullptr;
    QComboBox *cbbNws = nullptr;
    QComboBox *cbbYws = nullptr;
    QComboBox *cbbRws = nullptr;
    QComboBox *cbbSxhws = nullptr;
    QLineEdit *edtSl = nullptr;
    QPushButton *btnSave = nullptr;   // 保存
    QPushButton *btnCancel = nullptr; // 取消

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowRule(const TBianHaoGeShi &rule);
    void ShowSample();

    bool m_started = false;
    bool m_loaded = false;
};
