// Fuzz target: the XML text form of a dataset packet (what smGetSj2 and relayed
// commands carry). A packet that reads must write and read back the same.

#include "platform/dataset/DataPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString xml = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ok = false;
    const DataPacket packet = DataPacket::fromXml(xml, &ok);
    if (!ok)
        return 0;
    bool again = false;
    const DataPacket back = DataPacket::fromXml(packet.toXml(), &again);
    if (!again || !(back == packet))
        std::abort();
    return 0;
}
