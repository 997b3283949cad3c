#pragma once

#include "server/core/ServerSettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

// "定时备份": the daily backup of every account set while the server runs
// (time of day, folder, how many backups of each account set to keep).
class TFrmDingShiBeiFen : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDingShiBeiFen(ServerPaths paths, QWidget *parent = nullptr);

    QCheckBox *ChkQiYong = nullptr;
    QTimeEdit *EdtShiJian = nullptr;
    QLineEdit *EdtWenJianJia = nullptr;
    QSpinBox *SpnBaoLiuShu = nullptr;

private:
    void onOk();
    void chooseFolder();

    ServerPaths m_paths;
};
