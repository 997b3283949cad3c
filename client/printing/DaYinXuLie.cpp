#include "client/printing/DaYinXuLie.h"

#include "client/core/ClientGlobals.h"
#include "client/core/FailureBox.h"
#include "client/core/SuJuMuKuai.h"
#include "client/printing/BaoBiaoDaYinBase.h"
#include "client/printing/DanJuDaYinBase.h"
#include "client/printing/DanJuMuBanXuanZe.h"
#include "shared/Messages.h"
#include "shared/SqlText.h"
#include "shared/User.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace {

QHash<QString, TDaYinClass> &classes()
{
    static QHash<QString, TDaYinClass> registered{
        {QStringLiteral("TFrmSonHuoDanDaYin"), TDaYinClass::Of<TFrmSonHuoDanDaYin>()}};
    return registered;
}

struct Choice {
    TMuBanXuanZeJieGuo result = MbXzQx;
    QString name;
    QString file;
};

Choice ChooseTemplate(QWidget *caller, const QString &kind)
{
    TfrmDanJuMuBanXuanZe dialog(caller);
    dialog.MuBanLeiXin = kind;
    dialog.exec();
    return {dialog.XuanZeJieGuo, dialog.MuBanMin, dialog.MubanFileName};
}

// Preview or direct print; true when the print window printed.
bool Run(TFrmDaYinBase *window, const Choice &choice)
{
    if (choice.result == MbXzYl) {
        window->exec();
        return window->HasPrinted;
    }
    window->ZhiJieDaYin();
    return window->HasPrinted;
}

} // namespace

namespace DaYinXuLie {

void Register()
{
    DanJuDaYinHook::Register(&DanJuDaYin);
}

void RegisterClass(const QString &className, const TDaYinClass &windowClass)
{
    classes().insert(className, windowClass);
}

TDaYinClass FindClass(const QString &className)
{
    return classes().value(className.isEmpty() ? QStringLiteral("TFrmSonHuoDanDaYin") : className);
}

bool DanJuDaYin(QWidget *caller, const TDanJuDaYinRequest &request)
{
    const Choice choice = ChooseTemplate(caller, request.MuBanLeiXin);
    if (choice.result == MbXzQx)
        return false;
    if (!CheckQuanXian(CurUser, request.DjDyQx, RefusalStyle::Documents))
        return false;
    if (!Dm1)
        return false;
    QStringList queries{request.HeaderSql};
    if (!request.DetailSql.isEmpty())
        queries << request.DetailSql;
    const Result<QList<DataPacket>> data = Dm1->dmGetSj2(queries, request.DjDyQx);
    if (!data) {
        ShowFailure(data.failure());
        return false;
    }
    const DataPacket header = data->value(0);
    if (header.rowCount() != 1) {
        MsgHint(QStringLiteral("此单据不存在！"));
        return false;
    }
    if (header.value(0, QStringLiteral("yx")).toInt() == 0) {
        MsgHint(QStringLiteral("此单据已被作废！"));
        return false;
    }
    const TDaYinClass windowClass = FindClass(request.DaYinClassName);
    if (!windowClass.isValid())
        return false;
    std::unique_ptr<TFrmDaYinBase> window(windowClass.create(caller));
    window->MuBanLeiXin = request.MuBanLeiXin;
    window->MuBanMin = choice.name;
    window->MuBanFile = choice.file;
    if (auto *document = qobject_cast<TFrmDanJuDaYinBase *>(window.get())) {
        document->CdsZb = header;
        if (document->HasConBiao)
            document->CdsCb = data->value(1);
    }
    const bool printed = Run(window.get(), choice);
    window.reset();
    if (!printed)
        return false;

    TCommandInfo cmd;
    cmd.MessageID = CmdDocChanged;
    cmd.Par1 = request.ZSt;
    cmd.CtrlFormHandle = request.CtrlFormHandle;
    const Result<QString> marked =
        Dm1->dmExcSql({QStringLiteral("update ") + request.ZTb + QStringLiteral(" set ydy = 1 where lsh = ") +
                       QuotedStr(request.Lsh)},
                      {request.HeaderSql}, cmd, qxWuXu);
    if (!marked)
        ShowFailure(QStringLiteral("标志单据为“已打印”失败！"), marked.failure());
    return true;
}

bool BaoBiaoDaYin(QWidget *caller, const QString &muBanLeiXin, const TDaYinClass &windowClass,
                  const DataPacket &result, const DataPacket &conditions)
{
    if (!windowClass.isValid())
        return false;
    const Choice choice = ChooseTemplate(caller, muBanLeiXin);
    if (choice.result == MbXzQx)
        return false;
    std::unique_ptr<TFrmDaYinBase> window(windowClass.create(caller));
    window->MuBanLeiXin = muBanLeiXin;
    window->MuBanMin = choice.name;
    window->MuBanFile = choice.file;
    if (auto *report = qobject_cast<TFrmBaoBiaoDaYinBase *>(window.get())) {
        report->Cds1 = result;
        report->CdsTonJiTiaoJian = conditions;
        report->SetOtherCds();
    }
    return Run(window.get(), choice);
}

} // namespace DaYinXuLie
