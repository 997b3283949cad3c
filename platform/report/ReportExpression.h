#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

// Expressions of report texts. A text object holds literal text with [expression] parts:
//   "合计：[SUM(从表.金额)]元"
// Inside the brackets:
//   fields        数据集.字段  (field name or alias, any case; 数据集."名 称" for odd names)
//   literals      12  12.50  '文字'  "文字"  true  false
//   operators     + - * /  div mod  & (text join)  = <> != < <= > >=  and or not  ( )
//   choice        if 条件 then a else b   or   IIF(条件, a, b)
//   aggregates    SUM(x) COUNT(x) AVG(x) MIN(x) MAX(x); COUNT(数据集) counts rows
//   system values PAGE TOTALPAGES LINE DATE TIME NOW (also PAGE# TOTALPAGES# LINE#)
//   functions     name(arguments): built-in or registered by the host
// The parser never throws: errors carry a message and a position in the source text.

class ReportEvalContext;

enum class ReportSystemValue { Page, TotalPages, Line, Date, Time, Now };
enum class ReportAggregate { Sum, Count, Avg, Min, Max };

struct ReportExprNode;
using ReportExprNodePtr = QSharedPointer<const ReportExprNode>;

struct ReportExprNode {
    enum class Type { Literal, Field, Name, System, Unary, Binary, If, Call, Aggregate };
    Type type = Type::Literal;
    QVariant literal;
    QString dataset, field, name;   // Field: dataset + field; Name, Call: name
    QString op;                     // Unary, Binary: operator text, lower case
    ReportSystemValue system = ReportSystemValue::Page;
    ReportAggregate aggregate = ReportAggregate::Sum;
    QList<ReportExprNodePtr> args;
    int position = 0;
};

class ReportExpression {
public:
    // Parses one expression (the text between brackets). `offset` is added to error
    // positions so they point into the whole object text.
    static ReportExpression parse(const QString &source, int offset = 0);

    bool isValid() const { return m_error.isEmpty() && m_root; }
    QString error() const { return m_error; }
    int errorPosition() const { return m_errorPosition; }
    QString source() const { return m_source; }

    // On failure *error gets the reason and the result is invalid.
    QVariant evaluate(ReportEvalContext &context, QString *error) const;

    bool usesTotalPages() const;
    // Datasets named in field references, in order of appearance, without repeats.
    QStringList datasets() const;
    // Field references as (dataset, field) in order of appearance, without repeats.
    QList<QPair<QString, QString>> fieldReferences() const;

private:
    QString m_source;
    QString m_error;
    int m_errorPosition = -1;
    ReportExprNodePtr m_root;
};

// Object text split into literal runs and expressions.
class ReportText {
public:
    struct Part {
        bool isExpression = false;
        QString literal;
        ReportExpression expression;
    };

    // "[[" stands for a literal "[" outside expressions. An unclosed bracket is an error.
    static ReportText parse(const QString &text);

    const QList<Part> &parts() const { return m_parts; }
    // First parse error, empty when none; position is an index into the text.
    QString error() const { return m_error; }
    int errorPosition() const { return m_errorPosition; }
    bool isSingleExpression() const { return m_parts.size() == 1 && m_parts.first().isExpression; }
    bool usesTotalPages() const;
    bool hasExpressions() const;

private:
    QList<Part> m_parts;
    QString m_error;
    int m_errorPosition = -1;
};

// What evaluation needs from its surroundings (the layouter implements it).
class ReportEvalContext {
public:
    virtual ~ReportEvalContext() = default;
    // The value of a field at the dataset's current row; sets *error when unknown.
    virtual QVariant fieldValue(const QString &dataset, const QString &field, QString *error) = 0;
    virtual QVariant systemValue(ReportSystemValue value) = 0;
    // Host or built-in function; an unknown name gives 0.
    virtual QVariant callFunction(const QString &name, const QVariantList &args, QString *error) = 0;
    // Evaluates `argument` over the rows of `dataset` in the current scope.
    virtual QVariant aggregate(ReportAggregate kind, const ReportExprNodePtr &argument, const QString &dataset,
                               QString *error) = 0;
    // Evaluation of a node; helpers for aggregate implementations.
    QVariant evaluateNode(const ReportExprNodePtr &node, QString *error);
};
