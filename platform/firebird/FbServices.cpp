#include "platform/firebird/FbServices.h"
#include "platform/firebird/FbApi.h"

#include <QFile>
#include <QFileInfo>
#include <vector>

using namespace Firebird;

namespace {

QByteArray fileName(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

struct SpbOwner {
    IXpbBuilder *p = nullptr;
    ~SpbOwner()
    {
        if (p)
            p->dispose();
    }
};

// Attaches to the services manager, starts the action in `start` and reads its
// output until the service reports the end (an empty line).
void runService(const FbCredentials &credentials,
                const std::function<void(ThrowStatusWrapper *, IXpbBuilder *)> &fill,
                const FbServices::LineHandler &onLine, bool verbose = true)
{
    IProvider *provider = FbEnvironment::provider();
    fbGuard([&] {
        FbStatus holder;
        ThrowStatusWrapper *status = holder.get();
        IUtil *util = FbEnvironment::util();

        SpbOwner attachSpb{util->getXpbBuilder(status, IXpbBuilder::SPB_ATTACH, nullptr, 0)};
        attachSpb.p->insertString(status, isc_spb_user_name, credentials.user.toUtf8().constData());
        attachSpb.p->insertString(status, isc_spb_password, credentials.password.toUtf8().constData());
        IService *service = provider->attachServiceManager(
            status, "service_mgr", attachSpb.p->getBufferLength(status), attachSpb.p->getBuffer(status));
        try {
            SpbOwner startSpb{util->getXpbBuilder(status, IXpbBuilder::SPB_START, nullptr, 0)};
            fill(status, startSpb.p);
            if (verbose)
                startSpb.p->insertTag(status, isc_spb_verbose);
            service->start(status, startSpb.p->getBufferLength(status), startSpb.p->getBuffer(status));

            const unsigned char items[] = {isc_info_svc_line};
            // The services API measures its reply buffer in 16 bits.
            std::vector<unsigned char> out(32000);
            for (bool done = false; !done;) {
                service->query(status, 0, nullptr, sizeof items, items, unsigned(out.size()), out.data());
                const unsigned char *p = out.data();
                const unsigned char *end = out.data() + out.size();
                while (p < end && *p != isc_info_end) {
                    const unsigned char tag = *p++;
                    if (tag == isc_info_truncated || tag == isc_info_svc_timeout ||
                        tag == isc_info_data_not_ready)
                        break; // ask again
                    if (tag != isc_info_svc_line)
                        throw FbError(
                            QStringLiteral("Unexpected answer from the services manager (%1)").arg(tag));
                    const unsigned length = unsigned(isc_portable_integer(p, 2));
                    p += 2;
                    if (length == 0) {
                        done = true;
                        break;
                    }
                    if (onLine)
                        onLine(QString::fromUtf8(reinterpret_cast<const char *>(p), length).trimmed());
                    p += length;
                }
            }
            service->detach(status);
        } catch (...) {
            service->release();
            throw;
        }
    });
}

} // namespace

void FbServices::backup(const QString &databasePath, const QString &backupPath,
                        const LineHandler &onLine) const
{
    const QByteArray database = fileName(databasePath);
    const QByteArray backupFile = fileName(backupPath);
    runService(
        m_credentials,
        [&](ThrowStatusWrapper *status, IXpbBuilder *spb) {
            spb->insertTag(status, isc_action_svc_backup);
            spb->insertString(status, isc_spb_dbname, database.constData());
            spb->insertString(status, isc_spb_bkp_file, backupFile.constData());
        },
        onLine);
}

void FbServices::restore(const QString &backupPath, const QString &databasePath,
                         const LineHandler &onLine) const
{
    const QByteArray database = fileName(databasePath);
    const QByteArray backupFile = fileName(backupPath);
    runService(
        m_credentials,
        [&](ThrowStatusWrapper *status, IXpbBuilder *spb) {
            spb->insertTag(status, isc_action_svc_restore);
            spb->insertString(status, isc_spb_bkp_file, backupFile.constData());
            spb->insertString(status, isc_spb_dbname, database.constData());
            spb->insertInt(status, isc_spb_res_page_size, 16384);
            spb->insertInt(status, isc_spb_options, isc_spb_res_replace);
        },
        onLine);
}

void FbServices::validate(const QString &databasePath, const LineHandler &onLine) const
{
    const QByteArray database = fileName(databasePath);
    runService(
        m_credentials,
        [&](ThrowStatusWrapper *status, IXpbBuilder *spb) {
            spb->insertTag(status, isc_action_svc_validate);
            spb->insertString(status, isc_spb_dbname, database.constData());
        },
        onLine, false);
}
