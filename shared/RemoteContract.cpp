#include "RemoteContract.h"

#include <array>
#include <stdexcept>

namespace Wire {

namespace {

// Reads the elements of one packed array by position (relative to its lower bound)
// and remembers whether every element had an acceptable kind.
class Elements {
public:
    Elements(const RemoteValue &v, int needed) : m_v(v) { m_ok = v.isArray() && v.count() >= needed; }

    bool ok() const { return m_ok; }

    RemoteValue any(int i) const { return m_v.at(m_v.lowBound() + i); }

    QString text(int i)
    {
        const RemoteValue e = any(i);
        if (e.isArray() || e.kind() == RemoteValue::Kind::Bytes)
            m_ok = false;
        return m_ok ? e.toText() : QString();
    }

    int integer(int i)
    {
        const RemoteValue e = any(i);
        switch (e.kind()) {
        case RemoteValue::Kind::Int32:
        case RemoteValue::Kind::UInt32:
        case RemoteValue::Kind::Bool:
            return e.toInt();
        case RemoteValue::Kind::Text: {
            bool ok = false;
            const int n = e.toText().trimmed().toInt(&ok);
            if (!ok)
                m_ok = false;
            return n;
        }
        default:
            m_ok = false;
            return 0;
        }
    }

    bool boolean(int i)
    {
        const RemoteValue e = any(i);
        if (e.isArray() || e.isEmpty() || e.kind() == RemoteValue::Kind::Bytes)
            m_ok = false;
        return e.toBool();
    }

    RemoteValue array(int i)
    {
        const RemoteValue e = any(i);
        if (!e.isArray())
            m_ok = false;
        return e;
    }

    TUser user(int i)
    {
        TUser u;
        if (!UnpackUser(any(i), u))
            m_ok = false;
        return u;
    }

    TCommandInfo command(int i)
    {
        try {
            return CmdInfoFromOle(any(i));
        } catch (const std::exception &) {
            m_ok = false;
            return {};
        }
    }

private:
    const RemoteValue &m_v;
    bool m_ok = false;
};

} // namespace

const QStringList &MethodNames()
{
    static const QStringList names = {
        QStringLiteral("EchoString"), QStringLiteral("ReverseString"),   QStringLiteral("smGetZtLst"),
        QStringLiteral("smGetCmd"),   QStringLiteral("smGetYhLb"),       QStringLiteral("smDlYz"),
        QStringLiteral("smGetSj1"),   QStringLiteral("smGetSj2"),        QStringLiteral("smExCmd"),
        QStringLiteral("smExCmd2"),   QStringLiteral("smGetNewBianHao"), QStringLiteral("smDjbcA"),
        QStringLiteral("smDjbcU"),    QStringLiteral("smDjZfHf"),        QStringLiteral("smDjSc"),
        QStringLiteral("smMbXg"),     QStringLiteral("smMbJr"),          QStringLiteral("smExit")};
    return names;
}

QString MethodName(Method method)
{
    return MethodNames().at(int(method));
}

RemoteValue PackTexts(const QStringList &texts)
{
    QList<RemoteValue> elements;
    elements.reserve(texts.size());
    for (const QString &s : texts)
        elements.append(RemoteValue(s));
    return RemoteValue::array(elements);
}

QStringList UnpackTexts(const RemoteValue &array)
{
    QStringList texts;
    for (const RemoteValue &e : array.elements())
        texts.append(e.toText());
    return texts;
}

RemoteValue PackOpenSql(const QStringList &texts)
{
    return texts.isEmpty() ? RemoteValue(qint32(0)) : PackTexts(texts);
}

bool UnpackUser(const RemoteValue &v, TUser &user)
{
    Elements e(v, 3);
    if (!e.ok())
        return false;
    user.Name = e.text(0);
    user.Pass = e.text(1);
    user.QuanXian = e.text(2);
    return e.ok();
}

bool TText::unpack(const RemoteValue &v)
{
    if (v.isArray() || v.kind() == RemoteValue::Kind::Bytes)
        return false;
    Text = v.toText();
    return true;
}

bool TsmGetCmd_out::unpack(const RemoteValue &v)
{
    try {
        Cmd = CmdInfoFromOle(v);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

RemoteValue TsmDlYz_out::pack() const
{
    return RemoteValue::array({Id, ReStr, YhOle.ToOle()});
}

bool TsmDlYz_out::unpack(const RemoteValue &v)
{
    Elements e(v, 3);
    if (!e.ok())
        return false;
    Id = e.text(0);
    ReStr = e.text(1);
    YhOle = e.user(2);
    return e.ok();
}

RemoteValue TsmGetSj_in::pack() const
{
    return RemoteValue::array({Id, User.ToOle(), qint32(NeedQx), Sql, DbDir});
}

bool TsmGetSj_in::unpack(const RemoteValue &v)
{
    Elements e(v, 5);
    if (!e.ok())
        return false;
    Id = e.text(0);
    User = e.user(1);
    NeedQx = e.integer(2);
    Sql = e.array(3);
    DbDir = e.text(4);
    return e.ok();
}

RemoteValue TsmGetSj_out::pack() const
{
    return RemoteValue::array({ReStr, JgData});
}

bool TsmGetSj_out::unpack(const RemoteValue &v)
{
    Elements e(v, 2);
    if (!e.ok() || v.count() != 2)
        return false;
    ReStr = e.text(0);
    JgData = e.any(1);
    return e.ok();
}

RemoteValue TsmExCmd_in::pack() const
{
    return RemoteValue::array({Id, User.ToOle(), qint32(NeedQx), ExeSql, OpenSql, DbDir});
}

bool TsmExCmd_in::unpack(const RemoteValue &v)
{
    Elements e(v, 6);
    if (!e.ok())
        return false;
    Id = e.text(0);
    User = e.user(1);
    NeedQx = e.integer(2);
    ExeSql = e.array(3);
    OpenSql = e.any(4);
    DbDir = e.text(5);
    return e.ok();
}

RemoteValue TsmWrite_out::pack() const
{
    return RemoteValue::array({ReStr, CmdInfoToOle(Cmd)});
}

bool TsmWrite_out::unpack(const RemoteValue &v)
{
    Elements e(v, 2);
    if (!e.ok())
        return false;
    ReStr = e.text(0);
    Cmd = e.command(1);
    return e.ok();
}

RemoteValue TsmGetNewBianHao_in::pack() const
{
    return RemoteValue::array({Id, StName, DbDir});
}

bool TsmGetNewBianHao_in::unpack(const RemoteValue &v)
{
    Elements e(v, 3);
    if (!e.ok())
        return false;
    Id = e.text(0);
    StName = e.text(1);
    DbDir = e.text(2);
    return e.ok();
}

RemoteValue TsmDjbcA_in::pack() const
{
    return RemoteValue::array({Id, User.ToOle(), qint32(NeedQx), ExeSql, OpenSql, StName, DbDir});
}

bool TsmDjbcA_in::unpack(const RemoteValue &v)
{
    Elements e(v, 7);
    if (!e.ok())
        return false;
    Id = e.text(0);
    User = e.user(1);
    NeedQx = e.integer(2);
    ExeSql = e.array(3);
    OpenSql = e.array(4);
    StName = e.text(5);
    DbDir = e.text(6);
    return e.ok();
}

RemoteValue TsmDjbcA_out::pack() const
{
    return RemoteValue::array({Lsh, ReStr, CmdInfoToOle(Cmd)});
}

bool TsmDjbcA_out::unpack(const RemoteValue &v)
{
    Elements e(v, 3);
    if (!e.ok())
        return false;
    Lsh = e.text(0);
    ReStr = e.text(1);
    Cmd = e.command(2);
    return e.ok();
}

RemoteValue TsmDjbcU_in::pack() const
{
    return RemoteValue::array({Id, User.ToOle(), qint32(NeedQx), ExeSql, OpenSql, StName, Lsh, DbDir});
}

bool TsmDjbcU_in::unpack(const RemoteValue &v)
{
    Elements e(v, 8);
    if (!e.ok())
        return false;
    Id = e.text(0);
    User = e.user(1);
    NeedQx = e.integer(2);
    ExeSql = e.array(3);
    OpenSql = e.any(4);
    StName = e.text(5);
    Lsh = e.text(6);
    DbDir = e.text(7);
    return e.ok();
}

RemoteValue TsmDjZfHf_in::pack() const
{
    return RemoteValue::array({Id, User.ToOle(), qint32(NeedQx), Lsh, Tbname, OpenSql, YouXiao, DbDir});
}

bool TsmDjZfHf_in::unpack(const RemoteValue &v)
{
    Elements e(v, 8);
    if (!e.ok())
        return false;
    Id = e.text(0);
    User = e.user(1);
    NeedQx = e.integer(2);
    Lsh = e.text(3);
    Tbname = e.text(4);
    OpenSql = e.any(5);
    YouXiao = e.boolean(6);
    DbDir = e.text(7);
    return e.ok();
}

RemoteValue TsmDjSc_in::pack() const
{
    return RemoteValue::array({Id, User.ToOle(), qint32(NeedQx), Lsh, Tbname, DbDir});
}

bool TsmDjSc_in::unpack(const RemoteValue &v)
{
    Elements e(v, 6);
    if (!e.ok())
        return false;
    Id = e.text(0);
    User = e.user(1);
    NeedQx = e.integer(2);
    Lsh = e.text(3);
    Tbname = e.text(4);
    DbDir = e.text(5);
    return e.ok();
}

RemoteValue TsmMb_in::pack() const
{
    return RemoteValue::array({User.ToOle(), qint32(NeedQx), DbDir, MbLx, Mbm, Mb});
}

bool TsmMb_in::unpack(const RemoteValue &v)
{
    Elements e(v, 6);
    if (!e.ok())
        return false;
    User = e.user(0);
    NeedQx = e.integer(1);
    DbDir = e.text(2);
    MbLx = e.text(3);
    Mbm = e.text(4);
    Mb = e.any(5);
    return e.ok();
}

bool TsmMb_out::unpack(const RemoteValue &v)
{
    Elements e(v, 1);
    if (!e.ok() || v.count() != 1)
        return false;
    ReStr = e.text(0);
    return e.ok();
}

bool TsmExit_in::unpack(const RemoteValue &v)
{
    Elements e(v, 1);
    if (!e.ok())
        return false;
    Id = e.text(0);
    return e.ok();
}

} // namespace Wire
