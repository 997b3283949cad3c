#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

enum TMuBanXuanZeJieGuo { MbXzDy, MbXzYl, MbXzQx };

// "请选择打印模板": the templates of one kind from the local template cache and
// the printers; writes the chosen template to the account set's temp file.
// Also adds, renames and deletes templates on the server and in the cache.
class TfrmDanJuMuBanXuanZe : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDanJuMuBanXuanZe(QWidget *AOwner = nullptr);

    QListWidget *lst1 = nullptr;
    QLabel *lbl1 = nullptr; // 打印机
    QComboBox *Cbb1 = nullptr;
    QPushButton *btn1 = nullptr; // 打印
    QPushButton *btn3 = nullptr; // 预览
    QPushButton *btn2 = nullptr; // 取消
    QPushButton *btn5 = nullptr; // 加入模板
    QPushButton *btn6 = nullptr; // 修改名称
    QPushButton *btn4 = nullptr; // 删除模板
    QLabel *pnl1 = nullptr;      // 正在取得模板列表
    QTimer *tmr1 = nullptr;

    bool Loaded = false; // the first timer tick has filled both lists
    TMuBanXuanZeJieGuo XuanZeJieGuo = MbXzQx;
    QString MubanFileName;
    QString MuBanLeiXin;
    QString MuBanMin;

    static const QString SectionName;
    // The file chosen templates are written to.
    static QString TempFile();

    bool GetMuBanList();
    bool GetDyMb();
    void tmr1Timer();
    void btn1Click(); // 打印
    void btn3Click(); // 预览
    void btn2Click(); // 取消
    void btn4Click(); // 删除模板
    void btn5Click(); // 加入模板
    void btn6Click(); // 修改名称

    // The name a template file is added under, given the names listed.
    static QString NameForFile(const QString &fileName, const std::function<bool(const QString &)> &listed);

    // Seam for tests: picks the file to add; empty = cancelled.
    using OpenFileFunction = std::function<QString(QWidget *parent)>;
    static void SetOpenFile(OpenFileFunction openFile);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString SelectedName() const;
    bool RequireSelection();
    bool Choose(bool preview);
};
