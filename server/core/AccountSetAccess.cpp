#include "server/core/AccountSetAccess.h"

#include "platform/dataset/DataPacket.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/FbTransaction.h"
#include "server/core/StatementGate.h"

#include <QRegularExpression>
#include <QSet>

bool AccountSetAccess::IsValidUserName(const QString &user)
{
    static const QRegularExpression plain(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9_$]{0,30}")));
    return plain.match(user).hasMatch() && user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0;
}

void AccountSetAccess::Grant(const QString &databasePath, const FbCredentials &admin,
                             const QString &clientUser)
{
    if (!IsValidUserName(clientUser))
        throw FbError(QStringLiteral("数据库客户用户名无效：") + clientUser);
    const QString user = clientUser.toUpper();
    FbAttachment con = FbAttachment::open(databasePath, admin);

    const DataPacket relations = con.select(
        QStringLiteral("select trim(rdb$relation_name) as name, iif(rdb$view_blr is null, 0, 1) as is_view "
                       "from rdb$relations where coalesce(rdb$system_flag, 0) = 0"));
    const DataPacket held = con.select(
        QStringLiteral(
            "select trim(rdb$relation_name) || ':' || trim(rdb$privilege) as g from rdb$user_privileges "
            "where rdb$user = '") +
        user + QStringLiteral("' and rdb$user_type = 8 and rdb$field_name is null"));
    QSet<QString> have;
    for (int r = 0; r < held.rowCount(); ++r)
        have.insert(held.value(r, QStringLiteral("g")).toString());

    for (int r = 0; r < relations.rowCount(); ++r) {
        const QString name = relations.value(r, QStringLiteral("name")).toString();
        const bool view = relations.value(r, QStringLiteral("is_view")).toInt() == 1;
        const QStringList wanted = view ? QStringList{QStringLiteral("S")}
                                        : QStringList{QStringLiteral("S"), QStringLiteral("I"),
                                                      QStringLiteral("U"), QStringLiteral("D")};
        bool missing = false;
        for (const QString &p : wanted)
            missing = missing || !have.contains(name + QLatin1Char(':') + p);
        if (!missing)
            continue;
        QString quoted = name;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        con.execute((view ? QStringLiteral("grant select on \"")
                          : QStringLiteral("grant select, insert, update, delete on \"")) +
                    quoted + QStringLiteral("\" to user ") + user);
    }
}

FbAttachment AccountSetAccess::OpenForClients(const QString &databasePath, const FbCredentials &admin,
                                              const QString &clientUser)
{
    if (!IsValidUserName(clientUser))
        throw FbError(QStringLiteral("数据库客户用户名无效：") + clientUser);
    FbCredentials client = admin;
    client.user = clientUser.toUpper();
    FbAttachment con = FbAttachment::open(databasePath, client);
    con.setStatementCheck(&StatementGate::Check);
    return con;
}
