#pragma once

#include "platform/dataset/DataPacket.h"
#include "platform/firebird/FbAttachment.h"

#include <QMutex>
#include <QString>

// The service's connection to the registry database (main.mdb). Call threads
// share it, so every use holds its lock; a connection that could not be opened
// (or was lost) is opened again on the next use.
class RegistryConnection {
public:
    RegistryConnection(QString path, FbCredentials credentials);
    ~RegistryConnection();

    // Opens now; false with the error text when it cannot.
    bool open(QString *error = nullptr);
    void close();
    bool isOpen() const;

    // A query in its own short transaction; throws FbError.
    DataPacket select(const QString &sql);
    // A statement committed by itself; throws FbError.
    qint64 execute(const QString &sql);

    const QString &path() const { return m_path; }

private:
    bool openLocked(QString *error);

    const QString m_path;
    const FbCredentials m_credentials;
    mutable QMutex m_lock;
    FbAttachment m_attachment;
};
