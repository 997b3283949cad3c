#pragma once

#include "CommandInfo.h"
#include "RemoteValue.h"
#include "User.h"

#include <QString>
#include <QStringList>

// The one wire contract between client and server: the eighteen remote methods,
// and for each one the records its VarIn and VarOut carry, with their packing.
// Every record packs to the array layout the methods have always used and
// unpacks strictly: a value of the wrong shape makes unpack() false, never a guess.
// Server dispatcher, client proxy, tools and tests all use these records.
namespace Wire {

inline const QString ParamShapeError = QStringLiteral("调用参数格式错误！");

enum class Method {
    EchoString,
    ReverseString,
    smGetZtLst,
    smGetCmd,
    smGetYhLb,
    smDlYz,
    smGetSj1,
    smGetSj2,
    smExCmd,
    smExCmd2,
    smGetNewBianHao,
    smDjbcA,
    smDjbcU,
    smDjZfHf,
    smDjSc,
    smMbXg,
    smMbJr,
    smExit,
};
constexpr int MethodCount = 18;

QString MethodName(Method method);
// In class order, as the server registers them.
const QStringList &MethodNames();

// Statement texts as array 0..n-1, and back (from the array's own lower bound).
RemoteValue PackTexts(const QStringList &texts);
QStringList UnpackTexts(const RemoteValue &array);
// Refresh queries: an empty list travels as the integer 0 ("none").
RemoteValue PackOpenSql(const QStringList &texts);

// An operator: [Name, Pass, QuanXian]; unpack needs three text-like elements.
bool UnpackUser(const RemoteValue &v, TUser &user);

// Nothing (smGetZtLst's VarIn, smExit's VarOut).
struct TNone {
    RemoteValue pack() const { return {}; }
    bool unpack(const RemoteValue &) { return true; }
};

// One text: an echo, an ID, a folder, an XML packet, a document number.
struct TText {
    QString Text;
    RemoteValue pack() const { return Text; }
    bool unpack(const RemoteValue &v);
};

// smGetCmd's answer.
struct TsmGetCmd_out {
    TCommandInfo Cmd;
    RemoteValue pack() const { return CmdInfoToOle(Cmd); }
    bool unpack(const RemoteValue &v);
};

// smDlYz: VarIn is the folder (TText); VarOut carries the credentials in and the session out.
struct TsmDlYz_out {
    QString Id;
    QString ReStr;
    TUser YhOle;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

// smGetSj1 / smGetSj2.
struct TsmGetSj_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue Sql; // array of select texts
    QString DbDir;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

struct TsmGetSj_out {
    QString ReStr;
    RemoteValue JgData; // array of packets (binary for smGetSj1, XML for smGetSj2), or empty
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

// smExCmd / smExCmd2.
struct TsmExCmd_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;  // array of statements
    RemoteValue OpenSql; // array of refresh queries, or anything else for none
    QString DbDir;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

// The answer of every write but smDjbcA: [ReStr, Cmd].
struct TsmWrite_out {
    QString ReStr;
    TCommandInfo Cmd;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

struct TsmGetNewBianHao_in {
    QString Id;
    QString StName;
    QString DbDir;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

struct TsmDjbcA_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;
    RemoteValue OpenSql; // an array: the new document's refresh needs the serial number
    QString StName;
    QString DbDir;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

// smDjbcA's answer: [Lsh, ReStr, Cmd].
struct TsmDjbcA_out {
    QString Lsh;
    QString ReStr;
    TCommandInfo Cmd;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

struct TsmDjbcU_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;
    RemoteValue OpenSql;
    QString StName;
    QString Lsh;
    QString DbDir;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

struct TsmDjZfHf_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    QString Lsh;
    QString Tbname;
    RemoteValue OpenSql;
    bool YouXiao = false;
    QString DbDir;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

struct TsmDjSc_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    QString Lsh;
    QString Tbname;
    QString DbDir;
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

// smMbXg and smMbJr share one layout.
struct TsmMb_in {
    TUser User;
    int NeedQx = 0;
    QString DbDir;
    QString MbLx;
    QString Mbm;
    RemoteValue Mb; // binary dataset packet; its first row holds field mb
    RemoteValue pack() const;
    bool unpack(const RemoteValue &v);
};

struct TsmMb_out {
    QString ReStr;
    RemoteValue pack() const { return RemoteValue::array({ReStr}); }
    bool unpack(const RemoteValue &v);
};

struct TsmExit_in {
    QString Id;
    RemoteValue pack() const { return RemoteValue::array({Id}); }
    bool unpack(const RemoteValue &v);
};

// The records of each method.
template <Method M> struct Records;
#define PELLOMAR_WIRE_RECORDS(M, IN, OUT)                                                                    \
    template <> struct Records<Method::M> {                                                                  \
        using In = IN;                                                                                       \
        using Out = OUT;                                                                                     \
    };
PELLOMAR_WIRE_RECORDS(EchoString, TText, TText)
PELLOMAR_WIRE_RECORDS(ReverseString, TText, TText)
PELLOMAR_WIRE_RECORDS(smGetZtLst, TNone, TText)
PELLOMAR_WIRE_RECORDS(smGetCmd, TText, TsmGetCmd_out)
PELLOMAR_WIRE_RECORDS(smGetYhLb, TText, TText)
PELLOMAR_WIRE_RECORDS(smDlYz, TText, TsmDlYz_out)
PELLOMAR_WIRE_RECORDS(smGetSj1, TsmGetSj_in, TsmGetSj_out)
PELLOMAR_WIRE_RECORDS(smGetSj2, TsmGetSj_in, TsmGetSj_out)
PELLOMAR_WIRE_RECORDS(smExCmd, TsmExCmd_in, TsmWrite_out)
PELLOMAR_WIRE_RECORDS(smExCmd2, TsmExCmd_in, TsmWrite_out)
PELLOMAR_WIRE_RECORDS(smGetNewBianHao, TsmGetNewBianHao_in, TText)
PELLOMAR_WIRE_RECORDS(smDjbcA, TsmDjbcA_in, TsmDjbcA_out)
PELLOMAR_WIRE_RECORDS(smDjbcU, TsmDjbcU_in, TsmWrite_out)
PELLOMAR_WIRE_RECORDS(smDjZfHf, TsmDjZfHf_in, TsmWrite_out)
PELLOMAR_WIRE_RECORDS(smDjSc, TsmDjSc_in, TsmWrite_out)
PELLOMAR_WIRE_RECORDS(smMbXg, TsmMb_in, TsmMb_out)
PELLOMAR_WIRE_RECORDS(smMbJr, TsmMb_in, TsmMb_out)
PELLOMAR_WIRE_RECORDS(smExit, TsmExit_in, TNone)
#undef PELLOMAR_WIRE_RECORDS

} // namespace Wire
