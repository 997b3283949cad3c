#include "ServerMethodsParams.h"

#include <stdexcept>

namespace ServerParams {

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
        switch (e.kind()) {
        case RemoteValue::Kind::Array:
        case RemoteValue::Kind::Bytes:
            m_ok = false;
            return {};
        default:
            return e.toText();
        }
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
        if (!UserFromOle(any(i), u))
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

RemoteValue UserToOle(const TUser &user)
{
    return RemoteValue::array({user.Name, user.Pass, user.QuanXian});
}

bool UserFromOle(const RemoteValue &v, TUser &user)
{
    Elements e(v, 3);
    if (!e.ok())
        return false;
    user.Name = e.text(0);
    user.Pass = e.text(1);
    user.QuanXian = e.text(2);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmGetSj_in &r)
{
    Elements e(v, 5);
    if (!e.ok())
        return false;
    r.Id = e.text(0);
    r.User = e.user(1);
    r.NeedQx = e.integer(2);
    r.Sql = e.array(3);
    r.DbDir = e.text(4);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmExCmd_in &r)
{
    Elements e(v, 6);
    if (!e.ok())
        return false;
    r.Id = e.text(0);
    r.User = e.user(1);
    r.NeedQx = e.integer(2);
    r.ExeSql = e.array(3);
    r.OpenSql = e.any(4);
    r.DbDir = e.text(5);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmGetNewBianHao_in &r)
{
    Elements e(v, 3);
    if (!e.ok())
        return false;
    r.Id = e.text(0);
    r.StName = e.text(1);
    r.DbDir = e.text(2);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmDjbcA_in &r)
{
    Elements e(v, 7);
    if (!e.ok())
        return false;
    r.ID = e.text(0);
    r.User = e.user(1);
    r.NeedQx = e.integer(2);
    r.ExeSql = e.array(3);
    r.OpenSql = e.array(4); // the new document's refresh needs the serial number
    r.StName = e.text(5);
    r.DbDir = e.text(6);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmDjbcU_in &r)
{
    Elements e(v, 8);
    if (!e.ok())
        return false;
    r.ID = e.text(0);
    r.User = e.user(1);
    r.NeedQx = e.integer(2);
    r.ExeSql = e.array(3);
    r.OpenSql = e.any(4);
    r.StName = e.text(5);
    r.Lsh = e.text(6);
    r.DbDir = e.text(7);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmDjZfHf_in &r)
{
    Elements e(v, 8);
    if (!e.ok())
        return false;
    r.ID = e.text(0);
    r.User = e.user(1);
    r.NeedQx = e.integer(2);
    r.Lsh = e.text(3);
    r.Tbname = e.text(4);
    r.OpenSql = e.any(5);
    r.YouXiao = e.boolean(6);
    r.DbDir = e.text(7);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmDjSc_in &r)
{
    Elements e(v, 6);
    if (!e.ok())
        return false;
    r.ID = e.text(0);
    r.User = e.user(1);
    r.NeedQx = e.integer(2);
    r.Lsh = e.text(3);
    r.Tbname = e.text(4);
    r.DbDir = e.text(5);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmMb_in &r)
{
    Elements e(v, 6);
    if (!e.ok())
        return false;
    r.User = e.user(0);
    r.NeedQx = e.integer(1);
    r.DbDir = e.text(2);
    r.MbLx = e.text(3);
    r.Mbm = e.text(4);
    r.Mb = e.any(5);
    return e.ok();
}

bool Read(const RemoteValue &v, TsmDlYz_Out &r)
{
    Elements e(v, 3);
    if (!e.ok())
        return false;
    r.Id = e.text(0);
    r.ReStr = e.text(1);
    r.YhOle = e.user(2);
    return e.ok();
}

bool ReadWriteOut(const RemoteValue &v, bool withLsh, TsmWrite_out &r)
{
    const int first = withLsh ? 1 : 0;
    Elements e(v, first + 2);
    if (!e.ok())
        return false;
    if (withLsh)
        r.Lsh = e.text(0);
    r.ReStr = e.text(first);
    r.Cmd = e.command(first + 1);
    return e.ok();
}

bool ReadExitId(const RemoteValue &v, QString &id)
{
    Elements e(v, 1);
    if (!e.ok())
        return false;
    id = e.text(0);
    return e.ok();
}

RemoteValue WriteOut(const QString &reStr, const TCommandInfo &cmd)
{
    return RemoteValue::array({reStr, CmdInfoToOle(cmd)});
}

RemoteValue WriteOutWithLsh(const QString &lsh, const QString &reStr, const TCommandInfo &cmd)
{
    return RemoteValue::array({lsh, reStr, CmdInfoToOle(cmd)});
}

RemoteValue DlYzOut(const TsmDlYz_Out &r)
{
    return RemoteValue::array({r.Id, r.ReStr, UserToOle(r.YhOle)});
}

} // namespace ServerParams
