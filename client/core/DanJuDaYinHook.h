#pragma once

#include <QString>

#include <functional>

class QWidget;

// What a document window or list asks the print sequence to print.
struct TDanJuDaYinRequest {
    QString MuBanLeiXin; // template kind, e.g. "ShdMb"
    int DjDyQx = 0;      // right to print
    QString HeaderSql;   // the header query of the document
    QString DetailSql;   // its lines; empty when the kind has none
    QString ZTb;         // header table, for the printed flag
    QString ZSt;         // header source, Par1 of the change command
    QString Lsh;         // serial number
    quint32 CtrlFormHandle = 0;
    QString DaYinClassName; // print window class, e.g. "TFrmSonHuoDanDaYin"
};

// The print sequence lives in the printing library, which builds on the
// documents; the program registers it here so documents can call it.
namespace DanJuDaYinHook {
using Function = std::function<bool(QWidget *caller, const TDanJuDaYinRequest &request)>;
void Register(Function print);
// Empty until the program registered one.
Function Get();
} // namespace DanJuDaYinHook
