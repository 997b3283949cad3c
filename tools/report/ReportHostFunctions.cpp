#include "tools/report/ReportHostFunctions.h"

#include "platform/report/ReportDataSources.h"
#include "platform/report/ReportValue.h"
#include "shared/Money.h"

namespace {
const QString category = QStringLiteral("Vantoric函数");
}

void registerMoneyFunctions(ReportDataSources &data)
{
    data.addFunction({QStringLiteral("f数字转大写金额"), category,
                      QStringLiteral("function f数字转大写金额(xx: extended): string;"),
                      QStringLiteral("数字到大写金额"), [](const QVariantList &args) {
                          double amount = 0;
                          ReportValue::toDouble(args.value(0), &amount);
                          return QVariant(MoneyToUpper(amount));
                      }});
    data.addFunction({QStringLiteral("f单个整数转中文数"), category,
                      QStringLiteral("function f单个整数转中文数(xx: Integer): Integer;"),
                      QStringLiteral("单个阿拉伯数字转为中文数字"), [](const QVariantList &args) {
                          double value = 0;
                          ReportValue::toDouble(args.value(0), &value);
                          return QVariant(DigitToUpper(int(value)));
                      }});
}

void registerDocumentFunctions(ReportDataSources &data, int lineCount, int minimumLines)
{
    data.addFunction({QStringLiteral("f细项记录数"), category,
                      QStringLiteral("function f细项记录数(): Integer;"),
                      QStringLiteral("当前单据明细记录数"),
                      [lineCount](const QVariantList &) { return QVariant(qlonglong(lineCount)); }});
    data.addFunction({QStringLiteral("f最少打印行"), category,
                      QStringLiteral("function f最少打印行(): Integer;"),
                      QStringLiteral("欲打印最少行数(不足则用空行补上)"),
                      [minimumLines](const QVariantList &) { return QVariant(qlonglong(minimumLines)); }});
}
