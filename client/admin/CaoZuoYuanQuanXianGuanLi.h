#pragma once

#include "client/core/BaseForm.h"

#include <QMap>

class QCheckBox;
class QLabel;
class QPushButton;

// The rights string of one operator as the database holds it, padded with "0"
// to the full length of the rights list.
QString PadQuanXian(const QString &stored);
// The rights string the dialog writes: "0" for the markers (positions 1, 2
// and 23), "1" or "0" from `ticked` for positions 3 to 22.
QString QuanXianFromTicks(const QMap<int, bool> &ticked);

// "操作员权限设置": one box per right of the operator CtrlMemberName; saving
// writes the whole rights string and tells every client (command 1140), so a
// logged-in operator's new rights apply at once.
class TFrmCaoZuoYuanQuanXianGuanLi : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmCaoZuoYuanQuanXianGuanLi(QWidget *AOwner = nullptr);

    void ChuShiZhi() override;

    // Reads the operator's rights into the boxes; false (after the message)
    // when the server refused or the operator is gone.
    bool LoadRights();
    bool Loaded() const { return m_loaded; }
    void btnSaveClick();

    // The box of rights position p; nullptr for the markers.
    QCheckBox *Box(int position) const { return m_boxes.value(position); }
    // The string the boxes stand for now.
    QString TickedString() const;

    QString CtrlMemberName;
    QLabel *lblName = nullptr;
    QPushButton *btnSave = nullptr;   // 保存
    QPushButton *btnCancel = nullptr; // 取消

protected:
    void showEvent(QShowEvent *event) override;

private:
    QMap<int, QCheckBox *> m_boxes;
    bool m_started = false;
    bool m_loaded = false;
};
