#pragma once

// Datasets of a delivery note as the print window hands them to the engine.

#include "platform/dataset/Decimal.h"
#include "platform/report/ReportDataSources.h"
#include "platform/report/ReportLayouter.h"
#include "platform/report/ReportTemplateXml.h"
#include "tools/report/ReportHostFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace ReportTestData {

inline Decimal money(const char *text)
{
    return Decimal::fromString(QString::fromLatin1(text), 4);
}

inline DataPacket noteHeader(const QString &number = QStringLiteral("SH20240305001"))
{
    DataPacket p;
    p.fields = {
        {QStringLiteral("DJBH"), FieldType::Text, 20, 0}, {QStringLiteral("DDH"), FieldType::Text, 20, 0},
        {QStringLiteral("KHMC"), FieldType::Text, 50, 0}, {QStringLiteral("JSR"), FieldType::Text, 10, 0},
        {QStringLiteral("YWRQ"), FieldType::Date, 0, 0},  {QStringLiteral("DJJE"), FieldType::Decimal, 0, 4},
        {QStringLiteral("BZ"), FieldType::Text, 100, 0}};
    p.rows.append({number, QStringLiteral("DD-7788"), QStringLiteral("华南五金贸易有限公司"),
                   QStringLiteral("张三"), QDate(2024, 3, 5), QVariant::fromValue(money("1234.5600")),
                   QStringLiteral("请于三日内付款")});
    return p;
}

inline QStringList headerAliases()
{
    return {QStringLiteral("DJBH=单据编号"), QStringLiteral("DDH=订单号"),    QStringLiteral("KHMC=客户名称"),
            QStringLiteral("JSR=经手人"),    QStringLiteral("YWRQ=业务日期"), QStringLiteral("DJJE=单据金额"),
            QStringLiteral("BZ=备注")};
}

inline DataPacket noteLines(int count, const char *amount = "12.5000")
{
    DataPacket p;
    p.fields = {
        {QStringLiteral("XH"), FieldType::Integer, 0, 0}, {QStringLiteral("SPMC"), FieldType::Text, 50, 0},
        {QStringLiteral("XHGG"), FieldType::Text, 30, 0}, {QStringLiteral("DW"), FieldType::Text, 10, 0},
        {QStringLiteral("DJ"), FieldType::Decimal, 0, 4}, {QStringLiteral("SL"), FieldType::Decimal, 0, 4},
        {QStringLiteral("JE"), FieldType::Decimal, 0, 4}, {QStringLiteral("BZ"), FieldType::Text, 50, 0}};
    for (int i = 1; i <= count; ++i)
        p.rows.append({i, QStringLiteral("不锈钢螺丝%1号").arg(i), QStringLiteral("M%1×20").arg(i % 9 + 2),
                       QStringLiteral("盒"), QVariant::fromValue(money(amount)),
                       QVariant::fromValue(money("1.0000")), QVariant::fromValue(money(amount)), QString()});
    return p;
}

inline QStringList lineAliases()
{
    return {QStringLiteral("XH=序号"), QStringLiteral("SPMC=商品名称"), QStringLiteral("XHGG=型号规格"),
            QStringLiteral("DW=单位"), QStringLiteral("DJ=单价"),       QStringLiteral("SL=数量"),
            QStringLiteral("JE=金额"), QStringLiteral("BZ=备注")};
}

inline DataPacket settings()
{
    DataPacket p;
    const char *names[] = {"GSDZ", "LXR", "DH", "CZ", "YB", "WZ", "YJ", "Dlyh", "gsm"};
    for (const char *n : names)
        p.fields.append({QString::fromLatin1(n), FieldType::Text, 50, 0});
    p.rows.append({QStringLiteral("广州市天河区体育西路88号"), QStringLiteral("李四"),
                   QStringLiteral("020-12345678"), QString(), QString(), QString(), QString(), QString(),
                   QStringLiteral("佩洛玛商贸")});
    return p;
}

inline QStringList settingsAliases()
{
    return {
        QStringLiteral("GSM=公司名称"), QStringLiteral("GSDZ=公司地址"), QStringLiteral("LXR=联系人"),
        QStringLiteral("DH=电话"),      QStringLiteral("CZ=传真"),       QStringLiteral("YB=邮编"),
        QStringLiteral("WZ=网站"),      QStringLiteral("YJ=邮件"),       QStringLiteral("Dlyh=当前操作员")};
}

inline void fillDeliveryNote(ReportDataSources &data, int lines, int minimum, const char *amount = "12.5000")
{
    data.addDataset(QStringLiteral("主表"), noteHeader());
    data.setAliases(QStringLiteral("主表"), headerAliases());
    data.addDataset(QStringLiteral("从表"), noteLines(lines, amount));
    data.setAliases(QStringLiteral("从表"), lineAliases());
    data.addDataset(QStringLiteral("空行"), reportBlankRows(lines, minimum));
    data.setAliases(QStringLiteral("空行"), QStringList{QStringLiteral("xh=序号")});
    data.addDataset(QStringLiteral("系统设置"), settings());
    data.setAliases(QStringLiteral("系统设置"), settingsAliases());
    registerMoneyFunctions(data);
    registerDocumentFunctions(data, lines, minimum);
}

inline ReportTemplate deliveryNoteTemplate()
{
    ReportTemplate t;
    QString error;
    ReportTemplateXml::load(QStringLiteral(REPORT_TEST_DATA_DIR "/delivery-note.pmrt"), &t, &error);
    return t;
}

// Texts of a page's text items, top to bottom, left to right.
inline QStringList pageTexts(const RenderedPage &page)
{
    QList<const RenderedItem *> items;
    for (const RenderedItem &item : page.items)
        if (item.kind == RenderedItem::Kind::Text)
            items.append(&item);
    std::stable_sort(items.begin(), items.end(), [](const RenderedItem *a, const RenderedItem *b) {
        if (qAbs(a->rect.top() - b->rect.top()) > 0.01)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    QStringList texts;
    for (const RenderedItem *item : items)
        texts.append(item->text);
    return texts;
}

} // namespace ReportTestData
