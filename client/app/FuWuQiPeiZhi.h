#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "服务器信息配置": server address (IP or domain name) and port, shown before
// every connection attempt. Confirmed values go to AppInfo and the client
// settings file.
class TfrmFuWuQiPeiZhi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFuWuQiPeiZhi(QWidget *parent = nullptr);

    QRadioButton *RbIP = nullptr; // "IP地址"
    QLineEdit *EdtIP = nullptr;
    QRadioButton *RbYuMin = nullptr; // "域名"
    QLineEdit *EdtYuMin = nullptr;
    QLineEdit *EdtSuJuFuWu = nullptr; // "数据服务端口"
    QPushButton *BtnOk = nullptr;     // "确定"
    QPushButton *BtnCancel = nullptr; // "取消"

    bool HadSave = false;

    // A port text as this dialog takes it: a whole number 1..65535.
    static bool ValidPort(const QString &text, int &port);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BtnOkClick();
    void BtnCancelClick();
    void UpdateEnabled();
};
