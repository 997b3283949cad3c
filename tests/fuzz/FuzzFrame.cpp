// Fuzz target: what a peer sends on the service port, from the frame decoder to the
// hello check and the call dispatcher (with one method registered).

#include "platform/remote/FrameCodec.h"
#include "platform/remote/RemoteDispatcher.h"
#include "platform/remote/RemoteServerConnection.h"
#include "platform/remote/RemoteValue.h"

#include <QCborArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RemoteDispatcher *dispatcher = [] {
        auto *d = new RemoteDispatcher;
        d->registerMethod(QStringLiteral("smGetCmd"), [](const RemoteValue &in, RemoteValue &out) {
            out = in;
            return true;
        });
        return d;
    }();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // Fed in two pieces, split where the first byte says, as a socket may deliver it.
    const qsizetype split = size > 0 ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    FrameCodec codec(1 << 20);
    codec.feed(bytes.left(split));
    QCborValue item;
    for (int round = 0; round < 2; ++round) {
        for (;;) {
            const FrameCodec::Status status = codec.takeFrame(item);
            if (status != FrameCodec::Status::Frame) {
                if (status != FrameCodec::Status::NeedMore)
                    return 0; // the connection would be dropped here
                break;
            }
            RemoteServerConnection::isValidHello(item, QStringLiteral("73925846"));
            bool ok = false;
            const RemoteValue value = RemoteValue::fromCbor(item, &ok);
            if (ok)
                RemoteValue::fromCbor(value.toCbor(), &ok);
            dispatcher->dispatch(item);
        }
        codec.feed(bytes.mid(split));
    }
    return 0;
}
