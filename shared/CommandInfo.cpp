#include "shared/CommandInfo.h"

#include <QMutexLocker>

#include <stdexcept>

RemoteValue CmdInfoToOle(const TCommandInfo &info)
{
    return RemoteValue::array({info.MessageID, info.Par1, info.Par2, info.NeiRon, info.CtrlFormHandle});
}

TCommandInfo CmdInfoFromOle(const RemoteValue &value)
{
    if (!value.isArray())
        throw std::invalid_argument("CmdInfoFromOle: the value is not an array");
    TCommandInfo info;
    if (value.highBound() - value.lowBound() != 4)
        return info;
    const int low = value.lowBound();
    info.MessageID = value.at(low).toInt();
    info.Par1 = value.at(low + 1);
    info.Par2 = value.at(low + 2);
    info.NeiRon = value.at(low + 3);
    info.CtrlFormHandle = quint32(value.at(low + 4).toInt64());
    return info;
}

void TCommandList::AddCommand(qint32 messageId, const RemoteValue &par1, const RemoteValue &par2,
                              const RemoteValue &neiRon)
{
    AddCommand(TCommandInfo{messageId, par1, par2, neiRon, 0});
}

void TCommandList::AddCommand(const TCommandInfo &info)
{
    QMutexLocker locker(&fCmdLock);
    CommandListInfo.append(info);
}

void TCommandList::DelFirstCommand()
{
    QMutexLocker locker(&fCmdLock);
    if (!CommandListInfo.isEmpty())
        CommandListInfo.removeFirst();
}

int TCommandList::GetCmdCount() const
{
    QMutexLocker locker(&fCmdLock);
    return int(CommandListInfo.size());
}

RemoteValue TCommandList::ToOlle(int inx) const
{
    QMutexLocker locker(&fCmdLock);
    if (inx >= GetCmdCount())
        throw std::out_of_range("Inx Is Biger than Count");
    if (inx < 0)
        throw std::out_of_range("Inx Is Negative");
    return ::CmdInfoToOle(CommandListInfo.at(inx));
}

bool TCommandList::PeekFirst(TCommandInfo &info) const
{
    QMutexLocker locker(&fCmdLock);
    if (CommandListInfo.isEmpty())
        return false;
    info = CommandListInfo.first();
    return true;
}

bool TCommandList::TakeFirst(TCommandInfo &info)
{
    QMutexLocker locker(&fCmdLock);
    if (CommandListInfo.isEmpty())
        return false;
    info = CommandListInfo.takeFirst();
    return true;
}

void TCommandList::Clear()
{
    QMutexLocker locker(&fCmdLock);
    CommandListInfo.clear();
}

int TCommandList::RemoveAll(qint32 messageId, int from)
{
    QMutexLocker lock(&fCmdLock);
    int removed = 0;
    for (int i = int(CommandListInfo.size()) - 1; i >= qMax(from, 0); --i) {
        if (CommandListInfo.at(i).MessageID == messageId) {
            CommandListInfo.removeAt(i);
            ++removed;
        }
    }
    return removed;
}
