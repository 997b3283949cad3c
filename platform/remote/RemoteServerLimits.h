#pragma once

#include <QtGlobal>

// Admission and resource bounds of the remote-method service. Every bound is a
// setting; the defaults suit an office of a few hundred workstations.
struct RemoteServerLimits {
    // Open connections, admitted or not; beyond it a new connection is closed at once.
    // The effective bound is also kept below the process's descriptor limit.
    int maxConnections = 2000;
    // The hello is tiny: a larger first frame is refused before its body is read.
    qint64 helloMaxFrameSize = 4096;
    // A connection that has not said hello by then is closed.
    int helloTimeoutMs = 10000;
    // Largest frame after hello, both ways.
    qint64 maxFrameSize = 64 * 1024 * 1024;
    // An answer the peer does not take within this time closes the connection.
    int writeTimeoutMs = 60000;
    // Threads that read and write sockets; no thread per connection.
    int ioThreads = 2;
    // Threads that run method calls (database work); calls beyond wait in order.
    int workerThreads = 16;
    // Descriptors kept free for database files, logs and the like.
    int reservedDescriptors = 64;
};

// Raises the soft limit of open descriptors as far as the hard limit allows (at most
// `wanted`); returns the soft limit in effect afterwards.
int raiseDescriptorLimit(int wanted = 65536);
// The soft limit of open descriptors now.
int descriptorLimit();
