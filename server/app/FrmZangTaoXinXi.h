#pragma once

#include <QDialog>

class QLineEdit;

// "账套信息": name, folder and remark of a new account set.
class TFrmZangTaoXinXi : public QDialog {
    Q_OBJECT
public:
    explicit TFrmZangTaoXinXi(QWidget *parent = nullptr);

    QLineEdit *Edtztm = nullptr;
    QLineEdit *EdtZtwjj = nullptr;
    QLineEdit *EdtBeiZu = nullptr;
    // True only when "确定" accepted the input.
    bool HadSave = false;

private:
    void onOk();
};
