#include "server/core/RegistryConnection.h"

#include "platform/firebird/FbError.h"

#include <QMutexLocker>

RegistryConnection::RegistryConnection(QString path, FbCredentials credentials)
    : m_path(std::move(path)), m_credentials(std::move(credentials))
{
}

RegistryConnection::~RegistryConnection()
{
    close();
}

bool RegistryConnection::openLocked(QString *error)
{
    if (m_attachment.isOpen())
        return true;
    try {
        m_attachment = FbAttachment::open(m_path, m_credentials);
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
}

bool RegistryConnection::open(QString *error)
{
    QMutexLocker lock(&m_lock);
    return openLocked(error);
}

void RegistryConnection::close()
{
    QMutexLocker lock(&m_lock);
    m_attachment.close();
}

bool RegistryConnection::isOpen() const
{
    QMutexLocker lock(&m_lock);
    return m_attachment.isOpen();
}

DataPacket RegistryConnection::select(const QString &sql)
{
    QMutexLocker lock(&m_lock);
    QString error;
    if (!openLocked(&error))
        throw FbError(error);
    return m_attachment.select(sql);
}

qint64 RegistryConnection::execute(const QString &sql)
{
    QMutexLocker lock(&m_lock);
    QString error;
    if (!openLocked(&error))
        throw FbError(error);
    return m_attachment.execute(sql);
}
