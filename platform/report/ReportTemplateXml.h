#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>

// Reads and writes the template document: UTF-8 XML, root <PellomarReport version="1">.
// Elements and attributes this version does not know are kept and written back.
// Nothing here throws: a damaged or foreign document gives false and a reason.
namespace ReportTemplateXml {

bool read(const QByteArray &xml, ReportTemplate *result, QString *error);
QByteArray write(const ReportTemplate &report);

bool load(const QString &fileName, ReportTemplate *result, QString *error);
// Writes through a temporary file, so a failed save keeps the old file.
bool save(const ReportTemplate &report, const QString &fileName, QString *error);

} // namespace ReportTemplateXml
