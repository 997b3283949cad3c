#pragma once

#include <QString>

class DataPacket;

// System settings of the chosen account set (one row of table xtsz) plus the
// per-client window switch. The defaults are what a new account set without
// an xtsz row works with.
struct TXtszInfo {
    int DanJiaXiaoSu = 2;                               // decimals of unit prices (djxsw)
    int SuLiangXiaoSu = 2;                              // decimals of quantities (slxsw)
    int JinEXiaoSu = 2;                                 // decimals of amounts (jexsw)
    QString GonSiMin = QStringLiteral("贵公司名称");    // gsm
    QString GonSiDiZhi = QStringLiteral("贵公司地址");  // gsdz
    QString LianXiRen = QStringLiteral("联系人");       // lxr
    QString DianHua = QStringLiteral("联系电话");       // dh
    QString CuanZen = QStringLiteral("传真号码");       // cz
    QString YouBian = QStringLiteral("邮政编码");       // yb
    QString WangZan = QStringLiteral("贵公司网址");     // wz
    QString YouJian = QStringLiteral("贵公司电子邮箱"); // yj
    bool YxDk = true;          // several child windows of one kind may be open; kept per client, not in xtsz
    bool ZiDonJiPinMin = true; // zdjxsp = 1: remember new product names
    bool ZiDonJiKeHu = true;   // zdjxkh = 1: remember new customers
    bool ZiDonJiXinHao = true; // zdjxxh = 1: remember new models/specifications
    bool ZiDonJiDanWei = true; // zdjxdw = 1: remember new units

    bool operator==(const TXtszInfo &) const = default;
};

extern TXtszInfo XtszInfo;

// Fills every field except YxDk from the first row of an xtsz result (column
// names matched ignoring case). A packet without rows changes nothing; a column
// the packet lacks leaves its field as it is; a NULL text reads as empty, a NULL
// or unreadable decimal count keeps the current count, a switch is on only for 1.
void ApplyXtszRow(TXtszInfo &info, const DataPacket &packet);
