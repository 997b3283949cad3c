// pellomar-report: renders a report template with datasets from data-packet files to a
// file or a printer, or lists what a template uses.
#include "platform/report/ReportDataSources.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportLayouter.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportTemplateXml.h"
#include "shared/ColInfo.h"
#include "shared/DefaultColInfos.h"
#include "tools/report/ReportHostFunctions.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int fail(const QString &message)
{
    err() << "pellomar-report: " << message << Qt::endl;
    return 1;
}

bool readPacket(const QString &fileName, DataPacket *packet, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开 %1：%2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    bool ok = false;
    QString why;
    // XML packets start with '<' (after blanks or a byte-order mark); anything else is binary.
    const QByteArray head = bytes.left(64).trimmed();
    if (head.startsWith('<') || head.startsWith("\xEF\xBB\xBF"))
        *packet = DataPacket::fromXml(QString::fromUtf8(bytes), &ok, &why);
    else
        *packet = DataPacket::fromBinary(bytes, &ok, &why);
    if (!ok)
        *error = QStringLiteral("%1 不是数据包：%2").arg(fileName, why);
    return ok;
}

QStringList aliasesOf(void (*procedure)(TCols_vt &))
{
    TCols_vt cols;
    procedure(cols);
    QStringList aliases;
    for (const TColInfo_vt &col : cols.ColInfos)
        if (col.XSFS != lxsBiYin)
            aliases.append(col.DbZdm + QLatin1Char('=') + col.CxXsm);
    return aliases;
}

const QStringList settingsAliases = {
    QStringLiteral("GSM=公司名称"), QStringLiteral("GSDZ=公司地址"), QStringLiteral("LXR=联系人"),
    QStringLiteral("DH=电话"),      QStringLiteral("CZ=传真"),       QStringLiteral("YB=邮编"),
    QStringLiteral("WZ=网站"),      QStringLiteral("YJ=邮件"),       QStringLiteral("Dlyh=当前操作员")};

bool parsePages(const QString &text, QList<QPair<int, int>> *ranges)
{
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList ends = part.split(QLatin1Char('-'));
        bool ok1 = false, ok2 = true;
        const int from = ends.value(0).trimmed().toInt(&ok1);
        const int to = ends.size() > 1 ? ends.value(1).trimmed().toInt(&ok2) : from;
        if (!ok1 || !ok2 || ends.size() > 2 || from < 1 || to < from)
            return false;
        ranges->append({from, to});
    }
    return !ranges->isEmpty();
}

void listTemplate(const ReportTemplate &report, const ReportDataSources &data)
{
    out() << "模板：" << (report.name.isEmpty() ? QStringLiteral("(未命名)") : report.name) << Qt::endl;
    const QSize sheet = report.page.sheetSize();
    out() << "纸张：" << sheet.width() / 10.0 << " × " << sheet.height() / 10.0 << " mm" << Qt::endl;
    // Datasets: those bands run over and those expressions name.
    QStringList used;
    QMap<QString, QStringList> fields;
    auto note = [&](const QString &dataset, const QString &field) {
        QString key = dataset;
        for (const QString &name : std::as_const(used))
            if (name.compare(dataset, Qt::CaseInsensitive) == 0)
                key = name;
        if (!used.contains(key))
            used.append(key);
        if (!field.isEmpty() && !fields[key].contains(field, Qt::CaseInsensitive))
            fields[key].append(field);
    };
    for (const ReportBand &band : report.bands) {
        if (!band.dataset.isEmpty())
            note(band.dataset, {});
        QStringList sources{band.condition};
        for (const ReportObject &object : band.objects)
            sources.append(object.text);
        for (const QString &source : sources) {
            const ReportText text = ReportText::parse(source == band.condition && !source.isEmpty()
                                                          ? QLatin1Char('[') + source + QLatin1Char(']')
                                                          : source);
            for (const ReportText::Part &part : text.parts()) {
                if (!part.isExpression)
                    continue;
                for (const auto &ref : part.expression.fieldReferences())
                    note(ref.first, ref.second);
                for (const QString &dataset : part.expression.datasets())
                    note(dataset, {});
            }
        }
    }
    out() << "模板使用的数据集：" << Qt::endl;
    for (const QString &name : used)
        out() << "  " << name << "：" << fields.value(name).join(QStringLiteral("、")) << Qt::endl;
    out() << "已提供的数据集：" << Qt::endl;
    for (const QString &name : data.datasetNames()) {
        const DataPacket *packet = data.dataset(name);
        out() << "  " << name << "（" << packet->rowCount() << " 行）" << Qt::endl;
        const QList<ReportDataSources::Alias> aliases = data.aliases(name);
        for (const DataField &field : packet->fields) {
            QString alias;
            for (const auto &a : aliases)
                if (a.field.compare(field.name, Qt::CaseInsensitive) == 0)
                    alias = a.alias;
            out() << "    " << field.name << (alias.isEmpty() ? QString() : QStringLiteral(" = ") + alias)
                  << Qt::endl;
        }
    }
    out() << "函数：" << Qt::endl;
    for (const ReportFunction &f : data.functions())
        out() << "  [" << f.category << "] " << f.declaration << "  " << f.description << Qt::endl;
    out() << "  [内置] SUM COUNT AVG MIN MAX IIF FORMAT FORMATFLOAT ROUND ABS TRIM UPPER LOWER LEN SUBSTR STR"
          << Qt::endl;
}

} // namespace

int main(int argc, char *argv[])
{
    // Painting text needs a GUI application; without a display the offscreen platform serves.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pellomar-report"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("用数据包文件填充报表模板，输出到文件或打印机。"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("模板"),
                                 QStringLiteral("模板文件 (*.%1)").arg(ReportTemplate::fileExtension()));
    const QCommandLineOption dataOpt(QStringLiteral("data"),
                                     QStringLiteral("数据集：名称=数据包文件（XML 或二进制），可多次"),
                                     QStringLiteral("名称=文件"));
    const QCommandLineOption aliasOpt(QStringLiteral("alias"),
                                      QStringLiteral("字段别名：数据集:字段=别名，可多次"),
                                      QStringLiteral("数据集:字段=别名"));
    const QCommandLineOption noteOpt(QStringLiteral("note"),
                                     QStringLiteral("送货单：主表、从表、系统设置用默认别名，注册单据函数，"
                                                    "并按 --min-rows 生成“空行”数据集"));
    const QCommandLineOption minRowsOpt(QStringLiteral("min-rows"),
                                        QStringLiteral("最少打印行（送货单，默认 10）"),
                                        QStringLiteral("行数"), QStringLiteral("10"));
    const QCommandLineOption formatOpt(QStringLiteral("format"),
                                       QStringLiteral("导出格式：pdf、jpeg、html、rtf、xml、xlsx"),
                                       QStringLiteral("格式"));
    const QCommandLineOption outputOpt({QStringLiteral("o"), QStringLiteral("output")},
                                       QStringLiteral("输出文件"), QStringLiteral("文件"));
    const QCommandLineOption overwriteOpt(QStringLiteral("overwrite"), QStringLiteral("允许覆盖已有文件"));
    const QCommandLineOption printerOpt(QStringLiteral("printer"),
                                        QStringLiteral("打印到此打印机（空名称 = 默认打印机）"),
                                        QStringLiteral("名称"));
    const QCommandLineOption copiesOpt(QStringLiteral("copies"), QStringLiteral("打印份数"),
                                       QStringLiteral("份数"), QStringLiteral("1"));
    const QCommandLineOption pagesOpt(QStringLiteral("pages"), QStringLiteral("打印页码范围，如 1-3,5"),
                                      QStringLiteral("范围"));
    const QCommandLineOption dpiOpt(QStringLiteral("jpeg-dpi"), QStringLiteral("JPEG 分辨率"),
                                    QStringLiteral("dpi"), QStringLiteral("150"));
    const QCommandLineOption listOpt(QStringLiteral("list"),
                                     QStringLiteral("列出模板用到的数据集、字段和可用函数"));
    const QCommandLineOption nowOpt(QStringLiteral("now"),
                                    QStringLiteral("报表日期时间（yyyy-MM-ddThh:mm:ss），默认当前"),
                                    QStringLiteral("时间"));
    parser.addOptions({dataOpt, aliasOpt, noteOpt, minRowsOpt, formatOpt, outputOpt, overwriteOpt, printerOpt,
                       copiesOpt, pagesOpt, dpiOpt, listOpt, nowOpt});
    parser.process(app);

    if (parser.positionalArguments().size() != 1)
        return fail(QStringLiteral("需要且只需要一个模板文件（--help 查看用法）"));
    ReportTemplate report;
    QString error;
    if (!ReportTemplateXml::load(parser.positionalArguments().first(), &report, &error))
        return fail(QStringLiteral("载入模板文件失败：%1").arg(error));

    ReportDataSources data;
    for (const QString &spec : parser.values(dataOpt)) {
        const int eq = spec.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return fail(QStringLiteral("--data 需要 名称=文件：%1").arg(spec));
        DataPacket packet;
        if (!readPacket(spec.mid(eq + 1), &packet, &error))
            return fail(error);
        data.addDataset(spec.left(eq), packet);
    }
    registerMoneyFunctions(data);
    if (parser.isSet(noteOpt)) {
        bool ok = false;
        const int minimum = qBound(1, parser.value(minRowsOpt).toInt(&ok), 50);
        if (!ok)
            return fail(QStringLiteral("--min-rows 需要整数"));
        const QString header = QStringLiteral("主表"), lines = QStringLiteral("从表");
        data.setAliases(header, aliasesOf(&DanJuZbzdSet));
        data.setAliases(lines, aliasesOf(&DanJuCbzdSet));
        data.setAliases(QStringLiteral("系统设置"), settingsAliases);
        // Blank rows fill each note up to the minimum; with several notes, the largest.
        int lineCount = 0;
        if (const DataPacket *packet = data.dataset(lines))
            lineCount = packet->rowCount();
        data.addDataset(QStringLiteral("空行"), reportBlankRows(lineCount, minimum));
        data.setAliases(QStringLiteral("空行"), QStringList{QStringLiteral("xh=序号")});
        registerDocumentFunctions(data, lineCount, minimum);
    }
    for (const QString &spec : parser.values(aliasOpt)) {
        const int colon = spec.indexOf(QLatin1Char(':'));
        const int eq = spec.indexOf(QLatin1Char('='), colon + 1);
        if (colon <= 0 || eq <= colon + 1)
            return fail(QStringLiteral("--alias 需要 数据集:字段=别名：%1").arg(spec));
        const QString dataset = spec.left(colon);
        if (!data.hasDataset(dataset))
            return fail(QStringLiteral("--alias 的数据集未用 --data 给出：%1").arg(dataset));
        QList<ReportDataSources::Alias> aliases = data.aliases(dataset);
        aliases.append({spec.mid(colon + 1, eq - colon - 1), spec.mid(eq + 1)});
        data.setAliases(dataset, aliases);
    }

    if (parser.isSet(listOpt)) {
        listTemplate(report, data);
        return 0;
    }

    ReportLayouter layouter(report, data);
    if (parser.isSet(nowOpt)) {
        const QDateTime now = QDateTime::fromString(parser.value(nowOpt), Qt::ISODate);
        if (!now.isValid())
            return fail(QStringLiteral("--now 的时间无效：%1").arg(parser.value(nowOpt)));
        layouter.setNow(now);
    }
    const RenderedDocument doc = layouter.run();
    for (const ReportDiagnostic &d : doc.diagnostics)
        err() << "警告：" << d.band << (d.object.isEmpty() ? QString() : QStringLiteral("/") + d.object)
              << "：" << d.message << Qt::endl;

    if (parser.isSet(printerOpt)) {
        ReportPrinter::Options options;
        bool ok = false;
        options.copies = parser.value(copiesOpt).toInt(&ok);
        if (!ok || options.copies < 1 || options.copies > 999)
            return fail(QStringLiteral("--copies 需要 1 到 999 的整数"));
        if (parser.isSet(pagesOpt) && !parsePages(parser.value(pagesOpt), &options.pageRanges))
            return fail(QStringLiteral("--pages 格式不对：%1").arg(parser.value(pagesOpt)));
        const ReportPrintResult result = ReportPrinter::print(doc, parser.value(printerOpt), options);
        if (!result.accepted)
            return fail(result.error);
        out() << "已送交打印：" << doc.pageCount() << " 页" << Qt::endl;
        return 0;
    }

    if (!parser.isSet(outputOpt))
        return fail(QStringLiteral("需要 -o 输出文件或 --printer 打印机（或 --list）"));
    const QString output = parser.value(outputOpt);
    QString formatName = parser.value(formatOpt).toLower();
    if (formatName.isEmpty())
        formatName = QFileInfo(output).suffix().toLower();
    ReportExportFormat format = ReportExportFormat::Pdf;
    bool known = false;
    for (ReportExportFormat f : ReportExport::formats()) {
        if (ReportExport::extension(f) == formatName ||
            (f == ReportExportFormat::Jpeg && formatName == QLatin1String("jpeg"))) {
            format = f;
            known = true;
        }
    }
    if (!known)
        return fail(QStringLiteral("未知的导出格式：%1").arg(formatName));
    if (!parser.isSet(overwriteOpt)) {
        for (const QString &file : ReportExport::targetFiles(doc, format, output))
            if (QFileInfo::exists(file))
                return fail(QStringLiteral("文件已存在：%1（用 --overwrite 覆盖）").arg(file));
    }
    ReportExportOptions options;
    options.jpegDpi = parser.value(dpiOpt).toInt();
    const ReportExportResult result = ReportExport::write(doc, format, output, options);
    if (!result.ok)
        return fail(result.error);
    for (const QString &file : result.files)
        out() << file << Qt::endl;
    return 0;
}
