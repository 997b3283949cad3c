// Fuzz target: the binary (CBOR) form of a dataset packet (smGetSj1, templates).
// A packet that reads must write and read back the same.

#include "platform/dataset/DataPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ok = false;
    const DataPacket packet = DataPacket::fromBinary(bytes, &ok);
    if (!ok)
        return 0;
    bool again = false;
    const DataPacket back = DataPacket::fromBinary(packet.toBinary(), &again);
    if (!again || !(back == packet))
        std::abort();
    return 0;
}
