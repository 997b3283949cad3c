#include "platform/firebird/FbTransaction.h"
#include "platform/dataset/Decimal.h"
#include "platform/firebird/FbApi.h"
#include "platform/firebird/FbAttachment.h"
#include "platform/firebird/FbSqlText.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>
#include <vector>

using namespace Firebird;

namespace {

constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUnicodeFss = 3;
constexpr unsigned CharsetUtf8 = 4;
// ISC_DATE counts days from 17 November 1858, Julian day 2400001.
constexpr qint64 IscDateJulianOffset = 2400001;

template <class T> T readAt(const unsigned char *p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T> void writeAt(unsigned char *p, T value)
{
    std::memcpy(p, &value, sizeof value);
}

// Owners that give interfaces back on every path.
struct StatementOwner {
    IStatement *p = nullptr;
    ~StatementOwner()
    {
        if (!p)
            return;
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        try {
            p->free(status);
        } catch (const FbException &) {
            p->release();
        }
    }
};

struct CursorOwner {
    IResultSet *p = nullptr;
    ~CursorOwner()
    {
        if (!p)
            return;
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        try {
            p->close(status);
        } catch (const FbException &) {
            p->release();
        }
    }
};

struct MetadataOwner {
    IMessageMetadata *p = nullptr;
    ~MetadataOwner()
    {
        if (p)
            p->release();
    }
};

QByteArray readBlob(ThrowStatusWrapper *status, IAttachment *attachment, ITransaction *transaction,
                    ISC_QUAD id)
{
    QByteArray data;
    IBlob *blob = attachment->openBlob(status, transaction, &id, 0, nullptr);
    try {
        char buffer[65535];
        for (;;) {
            unsigned got = 0;
            const int result = blob->getSegment(status, sizeof buffer, buffer, &got);
            if (result != IStatus::RESULT_OK && result != IStatus::RESULT_SEGMENT)
                break;
            data.append(buffer, got);
        }
        blob->close(status); // releases the interface on success
    } catch (...) {
        blob->release();
        throw;
    }
    return data;
}

ISC_QUAD writeBlob(ThrowStatusWrapper *status, IAttachment *attachment, ITransaction *transaction,
                   const QByteArray &data)
{
    ISC_QUAD id{};
    IBlob *blob = attachment->createBlob(status, transaction, &id, 0, nullptr);
    try {
        const char *p = data.constData();
        qsizetype left = data.size();
        while (left > 0) {
            const unsigned chunk = unsigned(qMin<qsizetype>(left, 32768));
            blob->putSegment(status, chunk, p);
            p += chunk;
            left -= chunk;
        }
        blob->close(status);
    } catch (...) {
        FbStatus cancelHolder;
        ThrowStatusWrapper *cancelStatus = cancelHolder.get();
        try {
            blob->cancel(cancelStatus); // releases the interface on success
        } catch (const FbException &) {
            blob->release();
        }
        throw;
    }
    return id;
}

// How one output column is read from the message buffer.
struct Column {
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    unsigned offset = 0;
    unsigned nullOffset = 0;
    DataField field;
};

int bytesPerCharacter(unsigned charset)
{
    switch (charset) {
    case CharsetUtf8:
        return 4;
    case CharsetUnicodeFss:
        return 3;
    default:
        return 1;
    }
}

std::vector<Column> describe(ThrowStatusWrapper *status, IMessageMetadata *metadata)
{
    std::vector<Column> columns(metadata->getCount(status));
    for (unsigned i = 0; i < columns.size(); ++i) {
        Column &c = columns[i];
        c.type = metadata->getType(status, i) & ~1u;
        c.subType = metadata->getSubType(status, i);
        c.length = metadata->getLength(status, i);
        c.scale = metadata->getScale(status, i);
        c.charset = metadata->getCharSet(status, i) & 0xFF;
        c.offset = metadata->getOffset(status, i);
        c.nullOffset = metadata->getNullOffset(status, i);
        c.field.name = QString::fromUtf8(metadata->getAlias(status, i));
        switch (c.type) {
        case SQL_VARYING:
        case SQL_TEXT:
            if (c.charset == CharsetOctets) {
                c.field.type = FieldType::Blob;
            } else {
                c.field.type = FieldType::Text;
                c.field.size = int(c.length) / bytesPerCharacter(c.charset);
            }
            break;
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (c.scale < 0) {
                c.field.type = FieldType::Decimal;
                c.field.scale = -c.scale;
            } else if (c.type == SQL_INT64 || c.scale > 0) {
                c.field.type = FieldType::BigInt;
            } else {
                c.field.type = FieldType::Integer;
            }
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.field.type = FieldType::Double;
            break;
        case SQL_TYPE_DATE:
            c.field.type = FieldType::Date;
            break;
        case SQL_TYPE_TIME:
            c.field.type = FieldType::Time;
            break;
        case SQL_TIMESTAMP:
            c.field.type = FieldType::Timestamp;
            break;
        case SQL_BLOB:
            c.field.type = c.subType == isc_blob_text ? FieldType::TextBlob : FieldType::Blob;
            break;
        case SQL_BOOLEAN:
            c.field.type = FieldType::Boolean;
            break;
        case SQL_NULL:
            c.field.type = FieldType::Text;
            break;
        default:
            throw FbError(QStringLiteral("Column %1 has a type this program cannot read (%2)")
                              .arg(c.field.name)
                              .arg(c.type));
        }
    }
    return columns;
}

qint64 powerOfTen(int exponent)
{
    qint64 value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

// The connection character set is UTF8, so the engine hands every text over in UTF8.
QString decodeText(const char *data, qsizetype length)
{
    return QString::fromUtf8(data, length);
}

QVariant decode(ThrowStatusWrapper *status, IAttachment *attachment, ITransaction *transaction,
                const Column &c, const unsigned char *message)
{
    if (readAt<short>(message + c.nullOffset) != 0 || c.type == SQL_NULL)
        return QVariant();
    const unsigned char *p = message + c.offset;
    switch (c.type) {
    case SQL_VARYING: {
        const auto length = readAt<unsigned short>(p);
        const char *data = reinterpret_cast<const char *>(p + 2);
        if (c.field.type == FieldType::Blob)
            return QByteArray(data, length);
        return decodeText(data, length);
    }
    case SQL_TEXT: {
        const char *data = reinterpret_cast<const char *>(p);
        if (c.field.type == FieldType::Blob)
            return QByteArray(data, c.length);
        // CHAR is padded with blanks up to its byte length; the blanks are not data.
        qsizetype length = c.length;
        while (length > 0 && data[length - 1] == ' ')
            --length;
        return decodeText(data, length);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 value = c.type == SQL_SHORT  ? readAt<qint16>(p)
                             : c.type == SQL_LONG ? readAt<qint32>(p)
                                                  : readAt<qint64>(p);
        if (c.field.type == FieldType::Decimal)
            return QVariant::fromValue(Decimal(value, c.field.scale));
        if (c.field.type == FieldType::BigInt)
            return qlonglong(value * powerOfTen(c.scale));
        return int(value);
    }
    case SQL_FLOAT:
        return double(readAt<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAt<double>(p);
    case SQL_TYPE_DATE:
        return QDate::fromJulianDay(readAt<ISC_DATE>(p) + IscDateJulianOffset);
    case SQL_TYPE_TIME:
        // ISC_TIME counts 1/10000 seconds since midnight.
        return QTime::fromMSecsSinceStartOfDay(int(readAt<ISC_TIME>(p) / 10));
    case SQL_TIMESTAMP: {
        const auto stamp = readAt<ISC_TIMESTAMP>(p);
        return QDateTime(QDate::fromJulianDay(stamp.timestamp_date + IscDateJulianOffset),
                         QTime::fromMSecsSinceStartOfDay(int(stamp.timestamp_time / 10)));
    }
    case SQL_BLOB: {
        const QByteArray data = readBlob(status, attachment, transaction, readAt<ISC_QUAD>(p));
        if (c.field.type == FieldType::TextBlob)
            return decodeText(data.constData(), data.size());
        return data;
    }
    case SQL_BOOLEAN:
        return *p != 0;
    default:
        return QVariant();
    }
}

constexpr unsigned StatementSelect = isc_info_sql_stmt_select;
constexpr unsigned StatementSelectForUpdate = isc_info_sql_stmt_select_for_upd;

bool isQuery(unsigned type)
{
    return type == StatementSelect || type == StatementSelectForUpdate;
}

IStatement *prepare(ThrowStatusWrapper *status, IAttachment *attachment, ITransaction *transaction,
                    const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    return attachment->prepare(status, transaction, unsigned(text.size()), text.constData(), SQL_DIALECT_V6,
                               IStatement::PREPARE_PREFETCH_METADATA);
}

// Runs a prepared non-query statement, with an optional input message.
qint64 run(ThrowStatusWrapper *status, ITransaction *transaction, IStatement *statement,
           IMessageMetadata *input, unsigned char *inputBuffer)
{
    const unsigned type = statement->getType(status);
    if (isQuery(type)) {
        CursorOwner cursor{statement->openCursor(status, transaction, input, inputBuffer, nullptr, 0)};
        return 0;
    }
    MetadataOwner output{statement->getOutputMetadata(status)};
    std::vector<unsigned char> outputBuffer;
    IMessageMetadata *outputMetadata = nullptr;
    if (output.p->getCount(status) > 0) { // RETURNING or EXECUTE PROCEDURE: one row, not kept
        outputBuffer.resize(output.p->getMessageLength(status));
        outputMetadata = output.p;
    }
    statement->execute(status, transaction, input, inputBuffer, outputMetadata,
                       outputMetadata ? outputBuffer.data() : nullptr);
    return qint64(statement->getAffectedRecords(status));
}

} // namespace

FbTransaction::FbTransaction(FbAttachment &attachment, const FbTransactionOptions &options)
{
    IAttachment *handle = attachment.handle();
    if (!handle)
        throw FbError(QStringLiteral("The database connection is closed"));
    m_transaction = fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        IXpbBuilder *tpb = FbEnvironment::util()->getXpbBuilder(status, IXpbBuilder::TPB, nullptr, 0);
        try {
            if (options.isolation == FbTransactionOptions::Isolation::ReadCommitted) {
                tpb->insertTag(status, isc_tpb_read_committed);
                tpb->insertTag(status, isc_tpb_rec_version);
            } else {
                tpb->insertTag(status, isc_tpb_concurrency);
            }
            tpb->insertTag(status, options.readOnly ? isc_tpb_read : isc_tpb_write);
            // A write transaction keeps no undo log: its rollback is recorded as a rollback
            // instead of being undone in the cache and marked committed, which after a crash
            // could bring an older page image back as committed data.
            if (!options.readOnly)
                tpb->insertTag(status, isc_tpb_no_auto_undo);
            if (options.lockTimeout == 0) {
                tpb->insertTag(status, isc_tpb_nowait);
            } else {
                tpb->insertTag(status, isc_tpb_wait);
                if (options.lockTimeout > 0)
                    tpb->insertInt(status, isc_tpb_lock_timeout, options.lockTimeout);
            }
            ITransaction *transaction =
                handle->startTransaction(status, tpb->getBufferLength(status), tpb->getBuffer(status));
            tpb->dispose();
            return transaction;
        } catch (...) {
            tpb->dispose();
            throw;
        }
    });
    handle->addRef();
    m_attachment = handle;
    m_cache = attachment.statementCache();
    m_check = attachment.statementCheck();
}

FbTransaction::~FbTransaction()
{
    rollback();
    releaseAll();
}

FbTransaction::FbTransaction(FbTransaction &&other) noexcept
    : m_attachment(std::exchange(other.m_attachment, nullptr)),
      m_transaction(std::exchange(other.m_transaction, nullptr)), m_cache(std::move(other.m_cache)),
      m_check(std::move(other.m_check))
{
}

FbTransaction &FbTransaction::operator=(FbTransaction &&other) noexcept
{
    if (this != &other) {
        rollback();
        releaseAll();
        m_attachment = std::exchange(other.m_attachment, nullptr);
        m_transaction = std::exchange(other.m_transaction, nullptr);
        m_cache = std::move(other.m_cache);
        m_check = std::move(other.m_check);
    }
    return *this;
}

void FbTransaction::releaseAll() noexcept
{
    if (m_transaction) {
        m_transaction->release();
        m_transaction = nullptr;
    }
    if (m_attachment) {
        m_attachment->release();
        m_attachment = nullptr;
    }
}

ITransaction *FbTransaction::active() const
{
    if (!m_transaction)
        throw FbError(QStringLiteral("The transaction is not active"));
    return m_transaction;
}

void FbTransaction::commit()
{
    ITransaction *transaction = active();
    fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        transaction->commit(status); // releases the interface on success
    });
    m_transaction = nullptr;
}

void FbTransaction::rollback()
{
    ITransaction *transaction = std::exchange(m_transaction, nullptr);
    if (!transaction)
        return;
    FbStatus holder;
    ThrowStatusWrapper *status = holder.get();
    try {
        transaction->rollback(status);
    } catch (const FbException &) {
        transaction->release(); // the engine ends it when the attachment goes
    }
}

qint64 FbTransaction::execute(const QString &sql)
{
    ITransaction *transaction = active();
    if (m_check)
        m_check(sql);
    return fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        StatementOwner statement{prepare(status, m_attachment, transaction, sql)};
        MetadataOwner input{statement.p->getInputMetadata(status)};
        if (input.p->getCount(status) > 0)
            throw FbError(QStringLiteral("The statement expects parameters that were not given"));
        return run(status, transaction, statement.p, nullptr, nullptr);
    });
}

qint64 FbTransaction::execute(const QString &sql, const QByteArray &blob)
{
    ITransaction *transaction = active();
    if (m_check)
        m_check(sql);
    QStringList names;
    const QString positional = FbSqlText::toPositional(sql, &names);
    for (const QString &name : std::as_const(names))
        if (name.compare(QLatin1String("mbb"), Qt::CaseInsensitive) != 0)
            throw FbError(QStringLiteral("Unknown parameter :%1").arg(name));
    return fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        StatementOwner statement{prepare(status, m_attachment, transaction, positional)};
        MetadataOwner input{statement.p->getInputMetadata(status)};
        const unsigned count = input.p->getCount(status);
        if (count != unsigned(names.size()))
            throw FbError(QStringLiteral("The statement expects parameters that were not given"));
        std::vector<unsigned char> buffer(input.p->getMessageLength(status), 0);
        for (unsigned i = 0; i < count; ++i) {
            if ((input.p->getType(status, i) & ~1u) != SQL_BLOB)
                throw FbError(QStringLiteral("Parameter :mbb must stand for a blob column"));
            if (blob.isNull()) {
                writeAt<short>(buffer.data() + input.p->getNullOffset(status, i), -1);
            } else {
                writeAt<short>(buffer.data() + input.p->getNullOffset(status, i), 0);
                writeAt(buffer.data() + input.p->getOffset(status, i),
                        writeBlob(status, m_attachment, transaction, blob));
            }
        }
        return run(status, transaction, statement.p, input.p, count ? buffer.data() : nullptr);
    });
}

namespace {

// Fetches every row of a prepared query, with an optional input message.
DataPacket fetchAll(ThrowStatusWrapper *status, IAttachment *attachment, ITransaction *transaction,
                    IStatement *statement, IMessageMetadata *input, unsigned char *inputBuffer)
{
    if (!isQuery(statement->getType(status)))
        throw FbError(QStringLiteral("The statement is not a query"));
    MetadataOwner output{statement->getOutputMetadata(status)};
    const std::vector<Column> columns = describe(status, output.p);

    DataPacket packet;
    packet.fields.reserve(qsizetype(columns.size()));
    for (const Column &c : columns)
        packet.fields.append(c.field);

    std::vector<unsigned char> buffer(output.p->getMessageLength(status));
    CursorOwner cursor{statement->openCursor(status, transaction, input, inputBuffer, output.p, 0)};
    while (cursor.p->fetchNext(status, buffer.data()) == IStatus::RESULT_OK) {
        QVariantList row;
        row.reserve(qsizetype(columns.size()));
        for (const Column &c : columns)
            row.append(decode(status, attachment, transaction, c, buffer.data()));
        packet.rows.append(row);
    }
    return packet;
}

} // namespace

DataPacket FbTransaction::select(const QString &sql)
{
    ITransaction *transaction = active();
    if (m_check)
        m_check(sql);
    return fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        StatementOwner statement{prepare(status, m_attachment, transaction, sql)};
        MetadataOwner input{statement.p->getInputMetadata(status)};
        if (input.p->getCount(status) > 0)
            throw FbError(QStringLiteral("The statement expects parameters that were not given"));
        return fetchAll(status, m_attachment, transaction, statement.p, nullptr, nullptr);
    });
}

DataPacket FbTransaction::select(const QString &sql, const QStringList &params)
{
    ITransaction *transaction = active();
    if (m_check)
        m_check(sql);
    return fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        const QByteArray text = sql.toUtf8();
        StatementOwner owned;
        IStatement *statement = m_cache ? m_cache->find(text) : nullptr;
        if (!statement) {
            statement = prepare(status, m_attachment, transaction, sql);
            if (!m_cache || !m_cache->insert(text, statement))
                owned.p = statement;
        }
        MetadataOwner prepared{statement->getInputMetadata(status)};
        const unsigned count = prepared.p->getCount(status);
        if (count != unsigned(params.size()))
            throw FbError(QStringLiteral("The statement expects %1 parameters, %2 given")
                              .arg(count)
                              .arg(params.size()));
        // Every parameter travels as a UTF-8 text of its own length; the engine converts.
        std::vector<QByteArray> values;
        IMetadataBuilder *builder = prepared.p->getBuilder(status);
        try {
            for (unsigned i = 0; i < count; ++i) {
                values.push_back(params[int(i)].toUtf8());
                builder->setType(status, i, SQL_VARYING + 1);
                builder->setSubType(status, i, 0);
                builder->setScale(status, i, 0);
                builder->setCharSet(status, i, CharsetUtf8);
                builder->setLength(status, i, unsigned(qMax<qsizetype>(1, values.back().size())));
            }
        } catch (...) {
            builder->release();
            throw;
        }
        MetadataOwner input{builder->getMetadata(status)};
        builder->release();
        std::vector<unsigned char> buffer(input.p->getMessageLength(status), 0);
        for (unsigned i = 0; i < count; ++i) {
            unsigned char *field = buffer.data() + input.p->getOffset(status, i);
            writeAt<short>(buffer.data() + input.p->getNullOffset(status, i), 0);
            writeAt<unsigned short>(field, (unsigned short)values[i].size());
            std::memcpy(field + 2, values[i].constData(), size_t(values[i].size()));
        }
        return fetchAll(status, m_attachment, transaction, statement, input.p, buffer.data());
    });
}
