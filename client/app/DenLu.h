#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class TDm1;

// "登录到系统": operator name (listed by the server, the last one of this
// account set preselected) and password. Also serves the re-login after a
// lost connection or a forced log-out.
class TFrmDenLu : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDenLu(TDm1 &dm, QWidget *parent = nullptr);

    QComboBox *cbb1 = nullptr;   // 用户名
    QLineEdit *edt2 = nullptr;   // 密码
    QPushButton *btn1 = nullptr; // 确定
    QPushButton *btn2 = nullptr; // 取消

    bool CanLogin = false;

    static inline const QString Section = QStringLiteral("FrmDenLu");
    static inline const QString LastUserKey = QStringLiteral("LastUser");

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FillUsers();
    void btn1Click();

    TDm1 &m_dm;
    bool m_filled = false;
};
