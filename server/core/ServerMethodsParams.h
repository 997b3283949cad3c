#pragma once

#include "CommandInfo.h"
#include "RemoteValue.h"
#include "User.h"

#include <QString>

// The packed parameters of the remote methods, unpacked into records. Every
// reader checks the shape it needs and answers false with ParamShapeError
// instead of guessing: a malformed call must fail on its own, not crash.
namespace ServerParams {

inline const QString ParamShapeError = QStringLiteral("调用参数格式错误！");

struct TsmGetSj_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue Sql; // array of select texts
    QString DbDir;
};

struct TsmExCmd_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;  // array of statements
    RemoteValue OpenSql; // array of refresh queries, or anything else for none
    QString DbDir;
};

struct TsmGetNewBianHao_in {
    QString Id;
    QString StName;
    QString DbDir;
};

struct TsmDjbcA_in {
    QString ID;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;
    RemoteValue OpenSql;
    QString StName;
    QString DbDir;
};

struct TsmDjbcU_in {
    QString ID;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;
    RemoteValue OpenSql;
    QString StName;
    QString Lsh;
    QString DbDir;
};

struct TsmDjZfHf_in {
    QString ID;
    TUser User;
    int NeedQx = 0;
    QString Lsh;
    QString Tbname;
    RemoteValue OpenSql;
    bool YouXiao = false;
    QString DbDir;
};

struct TsmDjSc_in {
    QString ID;
    TUser User;
    int NeedQx = 0;
    QString Lsh;
    QString Tbname;
    QString DbDir;
};

// smMbXg and smMbJr share one layout.
struct TsmMb_in {
    TUser User;
    int NeedQx = 0;
    QString DbDir;
    QString MbLx;
    QString Mbm;
    RemoteValue Mb; // binary dataset packet; its first row holds field mb
};

// The two in-out layouts of the writes: [ReStr, Cmd] and [Lsh, ReStr, Cmd].
struct TsmWrite_out {
    QString Lsh;
    QString ReStr;
    TCommandInfo Cmd;
};

struct TsmDlYz_Out {
    QString Id;
    QString ReStr;
    TUser YhOle;
};

bool Read(const RemoteValue &v, TsmGetSj_in &r);
bool Read(const RemoteValue &v, TsmExCmd_in &r);
bool Read(const RemoteValue &v, TsmGetNewBianHao_in &r);
bool Read(const RemoteValue &v, TsmDjbcA_in &r);
bool Read(const RemoteValue &v, TsmDjbcU_in &r);
bool Read(const RemoteValue &v, TsmDjZfHf_in &r);
bool Read(const RemoteValue &v, TsmDjSc_in &r);
bool Read(const RemoteValue &v, TsmMb_in &r);
bool Read(const RemoteValue &v, TsmDlYz_Out &r);
// [ReStr, Cmd] (withLsh false) or [Lsh, ReStr, Cmd].
bool ReadWriteOut(const RemoteValue &v, bool withLsh, TsmWrite_out &r);
// [ID].
bool ReadExitId(const RemoteValue &v, QString &id);

RemoteValue UserToOle(const TUser &user);
bool UserFromOle(const RemoteValue &v, TUser &user);

RemoteValue WriteOut(const QString &reStr, const TCommandInfo &cmd);
RemoteValue WriteOutWithLsh(const QString &lsh, const QString &reStr, const TCommandInfo &cmd);
RemoteValue DlYzOut(const TsmDlYz_Out &r);

} // namespace ServerParams
