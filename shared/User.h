#pragma once

#include "platform/remote/RemoteValue.h"

#include <QString>
#include <QStringList>

// Positions of the rights string (counted from 1).
enum TQuanXianPos : int {
    qxQi = 1,                        // start marker, never tested
    qxWuXu = 2,                      // no right needed: always granted
    qxXiTonSeZhi = 3,                // 系统设置
    qxCaoZuoYuanGuanLi = 4,          // 操作员管理
    qxBianHaoGuiZeSeZhi = 5,         // 编号规则设置
    qxSuJuBeiFen = 6,                // 数据备份
    qxSuJuHuiFu = 7,                 // 数据恢复
    qxDaYinMuBanGuanLi = 8,          // 打印模板管理
    qxQinChuSuoYouSuJu = 9,          // 清除所有数据
    qxCanYonCiGuanLi = 10,           // 常用词管理
    qxXiaoShouTonJi = 11,            // 销售统计
    qxSonHuoDanTianJia = 12,         // 送货单添加
    qxSonHuoDanXiuGai = 13,          // 送货单修改
    qxSonHuoDanShanChu = 14,         // 送货单删除
    qxSonHuoDanDaYin = 15,           // 送货单打印
    qxSonHuoDanZhiWeiDaYin = 16,     // 送货单置未打印
    qxSonHuoDanZuoFei = 17,          // 送货单作废
    qxSonHuoDanHuiFu = 18,           // 送货单恢复
    qxSonHuoDanRuZhang = 19,         // 送货单入账
    qxSonHuoDanChuZhang = 20,        // 送货单出账
    qxSonHuoDanPiLiangJieZhang = 21, // 送货单批量结账
    qxShenChengDuiZhangDan = 22,     // 生成对账单
    qxZhi = 23,                      // end marker, never tested
};

constexpr int QuanXianCount = 23;

// Names of positions 1..23 (entry p - 1 for position p), as shown in refusals.
const QStringList &QuanXianMins();
// Name of position p; empty outside 1..23.
QString QuanXianMin(int position);

// An operator of one account set.
class TUser {
public:
    QString Name;
    QString Pass;     // MD5 digest of the password (Md5Str), empty for the empty password
    QString QuanXian; // rights string: '1' at position p grants p

    // Position 2 always; outside 1..23 never; otherwise a '1' at position p.
    bool GetQuanXian(int position) const;

    // Packed form for remote calls: array 0..2 of Name, Pass, QuanXian.
    RemoteValue ToOle() const;
    // Reads the three elements from the array's lower bound on. False (and
    // empty fields for the missing elements) when `value` is not such an array.
    bool FromOle(const RemoteValue &value);

    bool operator==(const TUser &other) const = default;
};

// Refusal texts: a fixed opening, the right's name, a fixed closing.
enum class RefusalStyle {
    Menu,           // 此操作需要：“name”权限        (system settings, operators)
    ClearData,      // 此操作需要“name”权限！        (clear all data)
    WordLists,      // 执行本操作需要"name"权限!     (word lists)
    AddOperator,    // 此操作需要"name"权限          (adding an operator)
    PrintTemplates, // 此操作需要：name 权限！       (print template management)
    Documents,      // 当前用户没有“name”权限！      (delivery-note operations)
    Statistics,     // 当前用户没有“name”的权限      (statistics, reconciliation, charts)
    Server,         // 该操作需要：name 权限         (the server's refusal of a call)
};

QString RefusalText(RefusalStyle style, int position);

// Client-side check before an operation: true when `user` holds `position`;
// otherwise shows the refusal in the hint box and gives false.
bool CheckQuanXian(const TUser &user, int position, RefusalStyle style);
