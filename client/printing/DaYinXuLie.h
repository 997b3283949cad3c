#pragma once

#include "client/core/DanJuDaYinHook.h"
#include "client/printing/DaYinBase.h"

class DataPacket;

// The print sequence every caller follows: template choice, the caller's right
// and data, the print window (preview or direct print), and what follows a print.
namespace DaYinXuLie {

// Print window classes by class name ("TFrmSonHuoDanDaYin" is registered from the start).
void RegisterClass(const QString &className, const TDaYinClass &windowClass);
TDaYinClass FindClass(const QString &className);

// Makes DanJuDaYin the print sequence of the document windows and lists.
void Register();

// A document: after a successful print the document is marked printed
// (command 1135). True when it was printed.
bool DanJuDaYin(QWidget *caller, const TDanJuDaYinRequest &request);

// A statistics result with the conditions it was made with; the printed flag of
// documents is not touched. True when it was printed.
bool BaoBiaoDaYin(QWidget *caller, const QString &muBanLeiXin, const TDaYinClass &windowClass,
                  const DataPacket &result, const DataPacket &conditions);

} // namespace DaYinXuLie
