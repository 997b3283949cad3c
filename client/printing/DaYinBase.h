#pragma once

#include "client/core/BaseForm.h"
#include "platform/dataset/DataPacket.h"
#include "platform/report/RenderedDocument.h"
#include "platform/report/ReportDataSources.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExportDialog.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class ReportPreview;
class TFrmDaYinBase;

// The printer print windows print on: the one the template choice dialog chose,
// else the print system's default. Kept for the whole program.
namespace DaYinPrinter {
QString Current();
void SetCurrent(const QString &printerName);
} // namespace DaYinPrinter

// A print window class a caller creates: the window comes back set up (FuChuZhi
// ran, the report functions are registered), owned by `owner`.
struct TDaYinClass {
    const QMetaObject *meta = nullptr;
    std::function<TFrmDaYinBase *(QWidget *owner)> create;

    bool isValid() const { return meta && create; }

    template <class T> static TDaYinClass Of();
};

// Base of every print window: the tool bar (重显报表, 打印, 显示比例, 设计模板,
// 导出文件), the preview, the dataset "系统设置", the report functions and the
// template design command. A caller sets MuBanLeiXin, MuBanMin and MuBanFile,
// fills the derived window's datasets, then either shows the window modally
// (preview) or calls ZhiJieDaYin, and reads HasPrinted afterwards.
class TFrmDaYinBase : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrmDaYinBase(QWidget *AOwner = nullptr);
    ~TFrmDaYinBase() override;

    QString MuBanLeiXin; // template kind, e.g. "ShdMb"
    QString MuBanMin;    // template name
    QString MuBanFile;   // the template file the choice dialog wrote
    bool HasPrinted = false;
    QVariant fFunResult;

    // Tool bar and preview.
    QToolBar *Tbtlb1 = nullptr;
    QToolButton *btn1 = nullptr; // 重显报表
    QToolButton *btn2 = nullptr; // 打印
    QLabel *lbl1 = nullptr;      // 显示比例
    QComboBox *Cbb1 = nullptr;
    QToolButton *btn3 = nullptr; // 设计模板
    QToolButton *btn8 = nullptr; // 导出文件
    ReportPreview *frxprvw1 = nullptr;
    QMenu *pm1 = nullptr;
    QAction *ExcelExcel1 = nullptr, *XMLXls1 = nullptr, *PDF1 = nullptr, *JPG1 = nullptr, *HTML1 = nullptr,
            *RTF1 = nullptr;

    // The one row of "系统设置" (company details, current operator).
    DataPacket CdsXiTonSeZhi;
    static QStringList XiTonSeZhiAliases();

    // Runs once: FuChuZhi, FrxAddFunction, the "系统设置" row. TDaYinClass
    // calls it; every operation below makes sure it ran.
    void FormCreate();

    // Load the template from MuBanFile and show it; false (after the notice) when
    // the file cannot be loaded.
    bool ShowReport();
    // Prints without showing the window on the current printer.
    bool ZhiJieDaYin();
    // Evaluates a report function; unknown names give 0.
    virtual QVariant FrxRpt1UserFunction(const QString &name, const QVariantList &args);

    // Everything a template sees: datasets with aliases and the functions.
    ReportDataSources Sources();
    // The report as last built (empty before ShowReport).
    const RenderedDocument &Document() const { return m_doc; }

    // Handlers.
    virtual void btn1Click(); // 重显报表
    void btn2Click();         // 打印
    void btn3Click();         // 设计模板
    void btn8Click();         // 导出文件
    void Cbb1Change();
    // One export item: ask for the file and write it; true when written.
    bool Export(ReportExportFormat format);

    // Seams for tests and hosts: the designer (default: the report designer),
    // the print dialog (default: the system's), and the export dialogs' hooks.
    using DesignerFunction =
        std::function<bool(const QString &file, const ReportDataSources &sources, QWidget *parent)>;
    static void SetDesigner(DesignerFunction designer);
    using PrintDialogFunction = std::function<ReportPrintResult(const RenderedDocument &doc, QWidget *parent,
                                                                const QString &printer)>;
    static void SetPrintDialog(PrintDialogFunction printDialog);
    ReportExportDialog::Hooks ExportHooks;

protected:
    // The concrete window's choices (column sets, detail dataset).
    virtual void FuChuZhi() = 0;
    // Registers the report functions; descendants add theirs after the base's.
    virtual void FrxAddFunction();
    // Prepares the data before a direct print.
    virtual bool SetZhi() = 0;
    // End of FormCreate: derived windows set up what FuChuZhi chose.
    virtual void FormCreated() {}
    // Adds the derived window's datasets; the base adds "系统设置".
    virtual void AddDatasets(ReportDataSources &sources);

    // Registers one function that FrxRpt1UserFunction evaluates.
    void AddFunction(const QString &name, const QString &declaration, const QString &description);
    // Builds the report from the loaded template; false when none is loaded.
    bool BuildReport();
    bool LoadTemplate();

    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();

    bool m_created = false;
    bool m_templateLoaded = false;
    ReportTemplate m_template;
    QList<ReportFunction> m_functions;
    RenderedDocument m_doc;
};

template <class T> TDaYinClass TDaYinClass::Of()
{
    return {&T::staticMetaObject, [](QWidget *owner) -> TFrmDaYinBase * {
                auto *window = new T(owner);
                window->FormCreate();
                return window;
            }};
}
