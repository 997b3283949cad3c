#pragma once

#include "platform/dataset/DataPacket.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/remote/Result.h"

#include <QString>

// The local copy of the account set's print templates (dymb.mdb in the account
// set's local folder), refilled from the server at every log-in.
class TDyMbCache {
public:
    // (Re)opens the cache of the current account set, creating it when missing.
    Result<void> ConToDyMbDb();
    // Replaces every cached template by the rows of `templates` (mblx, mbm, mb).
    Result<void> Refill(const DataPacket &templates);
    void Close() { m_db.close(); }

    // Open after a successful ConToDyMbDb.
    FbAttachment &SqlConXiangGuanSeZhi() { return m_db; }

private:
    FbAttachment m_db;
};
