#pragma once

#include "platform/remote/RemoteValue.h"
#include "shared/CommandInfo.h"
#include "shared/User.h"

#include <QString>
#include <QStringList>

#include <tuple>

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

// Records declare their array layout once, as a tuple of their members in wire
// order (`Layout`); Pack and Unpack walk it. A RemoteValue member takes any value
// unless it is marked Array(...), which must be an array.
namespace Detail {

template <class R> struct ArrayField {
    RemoteValue R::*member;
};
template <class R> constexpr ArrayField<R> Array(RemoteValue R::*member)
{
    return {member};
}

inline RemoteValue ToWire(const QString &v)
{
    return v;
}
inline RemoteValue ToWire(int v)
{
    return qint32(v);
}
inline RemoteValue ToWire(bool v)
{
    return v;
}
inline RemoteValue ToWire(const TUser &v)
{
    return v.ToOle();
}
inline RemoteValue ToWire(const TCommandInfo &v)
{
    return CmdInfoToOle(v);
}
inline RemoteValue ToWire(const RemoteValue &v)
{
    return v;
}

// Each answers false when the element is not of an acceptable kind.
bool FromWire(const RemoteValue &e, QString &v); // text-like: not an array or bytes
bool FromWire(const RemoteValue &e, int &v);     // an integer, a Boolean or a numeric text
bool FromWire(const RemoteValue &e, bool &v);    // anything but empty, an array or bytes
bool FromWire(const RemoteValue &e, TUser &v);
bool FromWire(const RemoteValue &e, TCommandInfo &v);
inline bool FromWire(const RemoteValue &e, RemoteValue &v)
{
    v = e;
    return true;
}

template <class R, class T> RemoteValue FieldToWire(const R &r, T R::*member)
{
    return ToWire(r.*member);
}
template <class R> RemoteValue FieldToWire(const R &r, ArrayField<R> field)
{
    return r.*(field.member);
}
template <class R, class T> bool FieldFromWire(const RemoteValue &e, R &r, T R::*member)
{
    return FromWire(e, r.*member);
}
template <class R> bool FieldFromWire(const RemoteValue &e, R &r, ArrayField<R> field)
{
    r.*(field.member) = e;
    return e.isArray();
}

template <class R> RemoteValue Pack(const R &r)
{
    return std::apply([&r](auto... field) { return RemoteValue::array({FieldToWire(r, field)...}); },
                      R::Layout);
}

// Reads the elements from the array's own lower bound on; extra elements are ignored.
template <class R> bool Unpack(const RemoteValue &v, R &r)
{
    constexpr int n = int(std::tuple_size_v<decltype(R::Layout)>);
    if (!v.isArray() || v.count() < n)
        return false;
    int i = v.lowBound();
    bool ok = true;
    std::apply([&](auto... field) { ((ok = FieldFromWire(v.at(i++), r, field) && ok), ...); }, R::Layout);
    return ok;
}

} // namespace Detail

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

    static constexpr auto Layout = std::tuple(&TsmDlYz_out::Id, &TsmDlYz_out::ReStr, &TsmDlYz_out::YhOle);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

// smGetSj1 / smGetSj2.
struct TsmGetSj_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue Sql; // array of select texts
    QString DbDir;

    static constexpr auto Layout = std::tuple(&TsmGetSj_in::Id, &TsmGetSj_in::User, &TsmGetSj_in::NeedQx,
                                              Detail::Array(&TsmGetSj_in::Sql), &TsmGetSj_in::DbDir);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

struct TsmGetSj_out {
    QString ReStr;
    RemoteValue JgData; // array of packets (binary for smGetSj1, XML for smGetSj2), or empty
    static constexpr auto Layout = std::tuple(&TsmGetSj_out::ReStr, &TsmGetSj_out::JgData);
    RemoteValue pack() const { return Detail::Pack(*this); }
    // Exactly these two elements: anything else is not an answer of ours.
    bool unpack(const RemoteValue &v) { return v.count() == 2 && Detail::Unpack(v, *this); }
};

// smExCmd / smExCmd2.
struct TsmExCmd_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;  // array of statements
    RemoteValue OpenSql; // array of refresh queries, or anything else for none
    QString DbDir;

    static constexpr auto Layout =
        std::tuple(&TsmExCmd_in::Id, &TsmExCmd_in::User, &TsmExCmd_in::NeedQx,
                   Detail::Array(&TsmExCmd_in::ExeSql), &TsmExCmd_in::OpenSql, &TsmExCmd_in::DbDir);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

// The answer of every write but smDjbcA: [ReStr, Cmd].
struct TsmWrite_out {
    QString ReStr;
    TCommandInfo Cmd;

    static constexpr auto Layout = std::tuple(&TsmWrite_out::ReStr, &TsmWrite_out::Cmd);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

struct TsmGetNewBianHao_in {
    QString Id;
    QString StName;
    QString DbDir;

    static constexpr auto Layout =
        std::tuple(&TsmGetNewBianHao_in::Id, &TsmGetNewBianHao_in::StName, &TsmGetNewBianHao_in::DbDir);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

struct TsmDjbcA_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    RemoteValue ExeSql;
    RemoteValue OpenSql; // an array: the new document's refresh needs the serial number
    QString StName;
    QString DbDir;

    static constexpr auto Layout = std::tuple(
        &TsmDjbcA_in::Id, &TsmDjbcA_in::User, &TsmDjbcA_in::NeedQx, Detail::Array(&TsmDjbcA_in::ExeSql),
        Detail::Array(&TsmDjbcA_in::OpenSql), &TsmDjbcA_in::StName, &TsmDjbcA_in::DbDir);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

// smDjbcA's answer: [Lsh, ReStr, Cmd].
struct TsmDjbcA_out {
    QString Lsh;
    QString ReStr;
    TCommandInfo Cmd;

    static constexpr auto Layout = std::tuple(&TsmDjbcA_out::Lsh, &TsmDjbcA_out::ReStr, &TsmDjbcA_out::Cmd);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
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

    static constexpr auto Layout = std::tuple(&TsmDjbcU_in::Id, &TsmDjbcU_in::User, &TsmDjbcU_in::NeedQx,
                                              Detail::Array(&TsmDjbcU_in::ExeSql), &TsmDjbcU_in::OpenSql,
                                              &TsmDjbcU_in::StName, &TsmDjbcU_in::Lsh, &TsmDjbcU_in::DbDir);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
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

    static constexpr auto Layout = std::tuple(
        &TsmDjZfHf_in::Id, &TsmDjZfHf_in::User, &TsmDjZfHf_in::NeedQx, &TsmDjZfHf_in::Lsh,
        &TsmDjZfHf_in::Tbname, &TsmDjZfHf_in::OpenSql, &TsmDjZfHf_in::YouXiao, &TsmDjZfHf_in::DbDir);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

struct TsmDjSc_in {
    QString Id;
    TUser User;
    int NeedQx = 0;
    QString Lsh;
    QString Tbname;
    QString DbDir;

    static constexpr auto Layout = std::tuple(&TsmDjSc_in::Id, &TsmDjSc_in::User, &TsmDjSc_in::NeedQx,
                                              &TsmDjSc_in::Lsh, &TsmDjSc_in::Tbname, &TsmDjSc_in::DbDir);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

// smMbXg and smMbJr share one layout.
struct TsmMb_in {
    TUser User;
    int NeedQx = 0;
    QString DbDir;
    QString MbLx;
    QString Mbm;
    RemoteValue Mb; // binary dataset packet; its first row holds field mb

    static constexpr auto Layout = std::tuple(&TsmMb_in::User, &TsmMb_in::NeedQx, &TsmMb_in::DbDir,
                                              &TsmMb_in::MbLx, &TsmMb_in::Mbm, &TsmMb_in::Mb);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
};

struct TsmMb_out {
    QString ReStr;
    static constexpr auto Layout = std::tuple(&TsmMb_out::ReStr);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return v.count() == 1 && Detail::Unpack(v, *this); }
};

struct TsmExit_in {
    QString Id;

    static constexpr auto Layout = std::tuple(&TsmExit_in::Id);
    RemoteValue pack() const { return Detail::Pack(*this); }
    bool unpack(const RemoteValue &v) { return Detail::Unpack(v, *this); }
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
