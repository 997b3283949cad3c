#include "shared/User.h"

#include "shared/Messages.h"

const QStringList &QuanXianMins()
{
    static const QStringList names = {
        QStringLiteral("起"),
        QStringLiteral("无需"),
        QStringLiteral("系统设置"),
        QStringLiteral("操作员管理"),
        QStringLiteral("编号规则设置"),
        QStringLiteral("数据备份"),
        QStringLiteral("数据恢复"),
        QStringLiteral("打印模板管理"),
        QStringLiteral("清除所有数据"),
        QStringLiteral("常用词管理"),
        QStringLiteral("销售统计"),
        QStringLiteral("送货单添加"),
        QStringLiteral("送货单修改"),
        QStringLiteral("送货单删除"),
        QStringLiteral("送货单打印"),
        QStringLiteral("送货单置未打印"),
        QStringLiteral("送货单作废"),
        QStringLiteral("送货单恢复"),
        QStringLiteral("送货单入账"),
        QStringLiteral("送货单出账"),
        QStringLiteral("送货单批量结账"),
        QStringLiteral("生成对账单"),
        QStringLiteral("止"),
    };
    return names;
}

QString QuanXianMin(int position)
{
    if (position < 1 || position > QuanXianCount)
        return QString();
    return QuanXianMins().at(position - 1);
}

bool TUser::GetQuanXian(int position) const
{
    if (position == qxWuXu)
        return true;
    if (position < 1 || position > QuanXianCount || position > QuanXian.size())
        return false;
    return QuanXian.at(position - 1) == QLatin1Char('1');
}

RemoteValue TUser::ToOle() const
{
    return RemoteValue::array({Name, Pass, QuanXian});
}

bool TUser::FromOle(const RemoteValue &value)
{
    const int low = value.lowBound();
    Name = value.at(low).toText();
    Pass = value.at(low + 1).toText();
    QuanXian = value.at(low + 2).toText();
    return value.isArray() && value.count() >= 3;
}

QString RefusalText(RefusalStyle style, int position)
{
    QString opening;
    QString closing;
    switch (style) {
    case RefusalStyle::Menu:
        opening = QStringLiteral("此操作需要：“");
        closing = QStringLiteral("”权限");
        break;
    case RefusalStyle::ClearData:
        opening = QStringLiteral("此操作需要“");
        closing = QStringLiteral("”权限！");
        break;
    case RefusalStyle::WordLists:
        opening = QStringLiteral("执行本操作需要\"");
        closing = QStringLiteral("\"权限!");
        break;
    case RefusalStyle::AddOperator:
        opening = QStringLiteral("此操作需要\"");
        closing = QStringLiteral("\"权限");
        break;
    case RefusalStyle::PrintTemplates:
        opening = QStringLiteral("此操作需要：");
        closing = QStringLiteral(" 权限！");
        break;
    case RefusalStyle::Documents:
        opening = QStringLiteral("当前用户没有“");
        closing = QStringLiteral("”权限！");
        break;
    case RefusalStyle::Statistics:
        opening = QStringLiteral("当前用户没有“");
        closing = QStringLiteral("”的权限");
        break;
    case RefusalStyle::Server:
        opening = QStringLiteral("该操作需要：");
        closing = QStringLiteral(" 权限");
        break;
    }
    return opening + QuanXianMin(position) + closing;
}

bool CheckQuanXian(const TUser &user, int position, RefusalStyle style)
{
    if (user.GetQuanXian(position))
        return true;
    MsgHint(RefusalText(style, position));
    return false;
}
