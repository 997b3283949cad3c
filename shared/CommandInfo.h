#pragma once

#include "platform/remote/RemoteValue.h"

#include <QList>
#include <QRecursiveMutex>
#include <QtGlobal>

// Kinds of change commands. Only CmdOperatorLoggedIn and CmdRequeryAll are made by the server; the client makes
// CmdLostConnection for itself (it never travels); every other kind comes from a writing client.
enum : qint32 {
    CmdNone = -1,               // no command
    CmdLostConnection = 1129,   // the command poll failed
    CmdDocAdded = 1134,         // Par1 header table, NeiRon packets of the saved header
    CmdDocChanged = 1135,       // Par1 header table, NeiRon packets of the changed headers
    CmdDocDeleted = 1136,       // Par1 header table, Par2 serial number
    CmdDocsSettled = 1137,      // Par1 header table
    CmdSettingsChanged = 1138,  // NeiRon[0] packet of the settings table
    CmdOperatorAdded = 1139,    // Par1 operator name
    CmdRightsChanged = 1140,    // Par1 operator name, Par2 new rights string
    CmdOperatorDeleted = 1141,  // Par1 operator name
    CmdOperatorLoggedIn = 1142, // Par1 operator name, Par2 the new session's ID
    CmdRequeryAll = 1143,       // made by the server when a session's queue overflowed: changes
                                // were dropped, every open window reads its data again
};

// One change command as it travels between clients through the server.
struct TCommandInfo {
    qint32 MessageID = CmdNone;
    RemoteValue Par1;
    RemoteValue Par2;
    RemoteValue NeiRon;         // array of XML packets, one per refresh query
    quint32 CtrlFormHandle = 0; // id of the window that caused the command, 0 when none

    bool operator==(const TCommandInfo &) const = default;
};

// [MessageID (int32), Par1, Par2, NeiRon, CtrlFormHandle (uint32)], bounds 0..4.
RemoteValue CmdInfoToOle(const TCommandInfo &info);
// Reads an array of exactly five elements (counted from its own lower bound; the handle through
// 64 bits, cut to 32); any other array gives MessageID -1. Throws std::invalid_argument when the
// value is not an array at all.
TCommandInfo CmdInfoFromOle(const RemoteValue &value);

// Queue of commands, oldest first, shared between threads: every operation holds the lock.
// The lock is re-entrant so that callers may nest operations; a caller holding the session
// table lock takes this one second, never the reverse.
class TCommandList {
public:
    TCommandList() = default;
    TCommandList(const TCommandList &) = delete;
    TCommandList &operator=(const TCommandList &) = delete;

    // Appends a command with CtrlFormHandle 0.
    void AddCommand(qint32 messageId, const RemoteValue &par1, const RemoteValue &par2,
                    const RemoteValue &neiRon);
    void AddCommand(const TCommandInfo &info);
    // Removes the oldest command; nothing on an empty queue.
    void DelFirstCommand();
    int GetCmdCount() const;
    int CmdCount() const { return GetCmdCount(); }
    // Packed form of the command at 0-based `inx`. Throws std::out_of_range
    // ("Inx Is Biger than Count") when inx >= count, and also for a negative inx.
    RemoteValue ToOlle(int inx) const;

    // Copies the oldest command without removing it; false when empty.
    bool PeekFirst(TCommandInfo &info) const;
    // Takes the oldest command out in one step; false (info untouched) when empty.
    bool TakeFirst(TCommandInfo &info);
    void Clear();
    // Removes every queued command of this kind at 0-based `from` or later; returns how many.
    int RemoveAll(qint32 messageId, int from = 0);

    static RemoteValue CmdInfoToOle(const TCommandInfo &info) { return ::CmdInfoToOle(info); }
    static TCommandInfo CmdInfoFromOle(const RemoteValue &value) { return ::CmdInfoFromOle(value); }

private:
    mutable QRecursiveMutex fCmdLock;
    QList<TCommandInfo> CommandListInfo;
};
