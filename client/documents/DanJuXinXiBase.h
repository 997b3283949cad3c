#pragma once

#include "client/core/BaseForm.h"
#include "shared/ColInfo.h"

#include <QMetaObject>
#include <QStringList>

#include <functional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;

// How a document window shows its document; set by the opener before showing.
enum TDanJuXianShiFangShi : quint8 {
    djxsfsWeiZhi = 0,  // not set: the window refuses to open
    djxsfsChaKan = 1,  // view
    djxsfsTianJia = 2, // add
    djxsfsXiuGai = 4,  // modify
};

class TFrmDanJuXinXiBase;

// A document window class a list or statistics window opens (view, add, modify).
struct TDanJuXinXiClass {
    const QMetaObject *meta = nullptr;
    std::function<TFrmDanJuXinXiBase *(QWidget *owner)> create;

    bool isValid() const { return meta && create; }

    template <class T> static TDanJuXinXiClass Of()
    {
        return {&T::staticMetaObject, [](QWidget *owner) -> TFrmDanJuXinXiBase * { return new T(owner); }};
    }
};

// Base of the document windows: the mode, the save sequence (check, statements,
// the server's add or modify call with its command record), the title and
// button panels and the settings of the window. The derived window supplies the
// controls, the statements and the checks, and sets the fields in ChuShiZhi.
class TFrmDanJuXinXiBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmDanJuXinXiBase(QWidget *AOwner = nullptr);
    ~TFrmDanJuXinXiBase() override;

    // Opens a document window the way every opener does: create it (owned by
    // `opener` when modal), set mode, serial number and opener handle, ChuShiZhi,
    // then a modal loop (the window is freed after it) or a tab of the main
    // window. Returns the window while it lives on as a tab, else nullptr.
    static TFrmDanJuXinXiBase *OpenDanJuXinXi(const TDanJuXinXiClass &windowClass, QWidget *opener,
                                              TDanJuXianShiFangShi mode, const QString &lsh,
                                              quint32 cmdFormHwnd, bool showModal);

    // Title panel, client panel for the derived window's controls, bottom panel.
    QFrame *pnl1 = nullptr;
    QLabel *lbl1 = nullptr;
    QWidget *pnl3 = nullptr;
    QFrame *pnl2 = nullptr;
    QPushButton *btn1 = nullptr; // 保存
    QPushButton *btn2 = nullptr; // 取消
    QPushButton *btn3 = nullptr; // 保存/打印 (打印 in view mode)
    QCheckBox *chkAfterSaveAdd = nullptr;
    QGroupBox *grp1 = nullptr; // 下次启动方式
    QRadioButton *RBtnBqck = nullptr;
    QRadioButton *RBtnDhkck = nullptr;
    QTimer *Timer1 = nullptr; // loads the document just after the window appeared

    TDanJuXianShiFangShi DanJuXianShiFangShi = djxsfsWeiZhi;
    QString fLSH;                  // serial number shown; receives the new one after an add
    quint32 CmdFormHwnd = 0;       // opener's Handle(), travels in the save's command record
    QLineEdit *fDjBhEdt = nullptr; // document-number edit of the derived window
    TLbzdSetProcedure ZbzdSetPro = nullptr;
    TLbzdSetProcedure CbzdSetPro = nullptr;
    TCols_vt Zbzd; // header columns
    TCols_vt Cbzd; // detail-line columns
    QString zTbName, zStName, cTbName, cStName;
    QString DanJuMuBanName;  // print-template kind
    QString DanJuDaYinClass; // print window class name
    int DjDyQx = 0;          // right to print
    int DjTjQx = 0;          // right to add
    int DjXgQx = 0;          // right to modify

    // Loads document fLSH into the controls.
    virtual bool FillCtrls() = 0;
    // Validates and prepares the input; shows its own message when false.
    virtual bool BeforeSaveCheck() = 0;
    // Statements that store the document, in order.
    virtual QStringList SetSaveSql() = 0;
    // The query that describes the stored header row (one text).
    virtual QStringList SetCmdSql() = 0;
    // Prepares the controls: grid, defaults, word lists.
    virtual bool ChuShiUi() = 0;
    // Every edit and box read-only (view mode).
    virtual void SetSelfReadOnly();
    // Every edit and editable box emptied (the next document after a save).
    virtual void DelSelfText();

    // Stores the document: add or modify call with command record and right;
    // shows "保存成功！" or the mapped failure.
    bool SaveToDb();
    // The message for a refused save: a missing handler or customer, a
    // duplicate document number, else "保存到数据库失败！" + the server's text.
    static QString SaveFailureText(const QString &serverText);
    // Prints the stored document through the registered print sequence
    // (template choice, print or preview, printed flag); true when printed.
    bool DanJuDaYin();

    // Button and timer handlers.
    void btn1Click();
    void btn2Click();
    void btn3Click();
    void Timer1Timer();

    // Settings file names of this window.
    QString CbzdConfigFile() const;

protected:
    void showEvent(QShowEvent *event) override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent *event) override;
    // The shown mode in the caption; false (after the message) for an unknown mode.
    bool ApplyMode();
    // After a successful save: next document or close.
    void AfterSave(bool print);
    // Closes through the event loop (a close request, not from inside a handler).
    void PostClose();

private:
    bool m_shown = false;
};
