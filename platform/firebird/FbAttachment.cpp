#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbSqlText.h"
#include "platform/firebird/FbTransaction.h"

#include <QFile>
#include <QFileInfo>

using namespace Firebird;

namespace {

FbError closedError()
{
    return FbError(QStringLiteral("The database connection is closed"));
}

} // namespace

FbAttachment::FbAttachment(Firebird::IAttachment *handle, const QString &path)
    : m_handle(handle), m_path(path), m_cache(std::make_shared<FbStatementCache>())
{
}

FbAttachment::~FbAttachment()
{
    close();
}

FbAttachment::FbAttachment(FbAttachment &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_cache(std::move(other.m_cache)), m_statementCheck(std::move(other.m_statementCheck))
{
}

FbAttachment &FbAttachment::operator=(FbAttachment &&other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_cache = std::move(other.m_cache);
        m_statementCheck = std::move(other.m_statementCheck);
    }
    return *this;
}

FbAttachment FbAttachment::open(const QString &path, const FbCredentials &credentials)
{
    return attach(path, credentials, false);
}

FbAttachment FbAttachment::create(const QString &path, const FbCredentials &credentials)
{
    return attach(path, credentials, true);
}

FbAttachment FbAttachment::attach(const QString &path, const FbCredentials &credentials, bool create)
{
    if (path.isEmpty())
        throw FbError(QStringLiteral("No database file given"));
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray fileName = QFile::encodeName(absolute);
    IProvider *provider = FbEnvironment::provider();
    return fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        IXpbBuilder *dpb = FbEnvironment::util()->getXpbBuilder(status, IXpbBuilder::DPB, nullptr, 0);
        IAttachment *handle = nullptr;
        try {
            dpb->insertString(status, isc_dpb_user_name, credentials.user.toUtf8().constData());
            dpb->insertString(status, isc_dpb_password, credentials.password.toUtf8().constData());
            dpb->insertString(status, isc_dpb_lc_ctype, "UTF8");
            if (create) {
                dpb->insertInt(status, isc_dpb_page_size, 16384);
                dpb->insertString(status, isc_dpb_set_db_charset, "UTF8");
                dpb->insertInt(status, isc_dpb_sql_dialect, SQL_DIALECT_V6);
            }
            const unsigned length = dpb->getBufferLength(status);
            const unsigned char *buffer = dpb->getBuffer(status);
            handle = create ? provider->createDatabase(status, fileName.constData(), length, buffer)
                            : provider->attachDatabase(status, fileName.constData(), length, buffer);
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
        return FbAttachment(handle, absolute);
    });
}

bool FbAttachment::close()
{
    IAttachment *handle = std::exchange(m_handle, nullptr);
    if (!handle)
        return true;
    if (m_cache)
        m_cache->clear();
    FbStatus holder;
    ThrowStatusWrapper *status = holder.get();
    try {
        handle->detach(status); // releases the interface on success
        return true;
    } catch (const FbException &) {
        handle->release();
        return false;
    }
}

qint64 FbAttachment::execute(const QString &sql)
{
    FbTransaction transaction(*this);
    const qint64 rows = transaction.execute(sql);
    transaction.commit();
    return rows;
}

qint64 FbAttachment::execute(const QString &sql, const QByteArray &blob)
{
    FbTransaction transaction(*this);
    const qint64 rows = transaction.execute(sql, blob);
    transaction.commit();
    return rows;
}

DataPacket FbAttachment::select(const QString &sql)
{
    FbTransactionOptions options;
    options.readOnly = true;
    FbTransaction transaction(*this, options);
    DataPacket packet = transaction.select(sql);
    transaction.commit();
    return packet;
}

void FbAttachment::executeScript(const QString &script)
{
    if (!isOpen())
        throw closedError();
    for (const QString &statement : FbSqlText::splitScript(script)) {
        try {
            execute(statement);
        } catch (const FbError &e) {
            throw FbError(e.message() + QStringLiteral("\nStatement: ") + statement.left(300), e.code());
        }
    }
}
