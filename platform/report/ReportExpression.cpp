#include "platform/report/ReportExpression.h"

#include "platform/dataset/Decimal.h"
#include "platform/report/ReportValue.h"

#include <QSet>

namespace {

struct Token {
    enum class Type { End, Number, String, Ident, Op, Error };
    Type type = Type::End;
    QString text;
    int position = 0;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x2E80;
}

bool isIdentPart(QChar c)
{
    return isIdentStart(c) || c.isDigit() || c.isMark();
}

class Lexer {
public:
    explicit Lexer(const QString &s) : m_s(s) {}

    Token next()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
        Token t;
        t.position = m_pos;
        if (m_pos >= m_s.size())
            return t;
        const QChar c = m_s.at(m_pos);
        if (c.isDigit() && c.unicode() < 128) {
            int end = m_pos;
            while (end < m_s.size() && m_s.at(end).unicode() < 128 && m_s.at(end).isDigit())
                ++end;
            if (end + 1 < m_s.size() && m_s.at(end) == QLatin1Char('.') && m_s.at(end + 1).isDigit()) {
                ++end;
                while (end < m_s.size() && m_s.at(end).unicode() < 128 && m_s.at(end).isDigit())
                    ++end;
            }
            t.type = Token::Type::Number;
            t.text = m_s.mid(m_pos, end - m_pos);
            m_pos = end;
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            int i = m_pos + 1;
            for (;;) {
                if (i >= m_s.size()) {
                    t.type = Token::Type::Error;
                    t.text = QStringLiteral("字符串没有结束引号");
                    m_pos = i;
                    return t;
                }
                if (m_s.at(i) == c) {
                    if (i + 1 < m_s.size() && m_s.at(i + 1) == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += m_s.at(i++);
            }
            t.type = Token::Type::String;
            t.text = text;
            m_pos = i;
            return t;
        }
        if (isIdentStart(c)) {
            int end = m_pos + 1;
            while (end < m_s.size() && isIdentPart(m_s.at(end)))
                ++end;
            if (end < m_s.size() && m_s.at(end) == QLatin1Char('#'))
                ++end;
            t.type = Token::Type::Ident;
            t.text = m_s.mid(m_pos, end - m_pos);
            m_pos = end;
            return t;
        }
        static const QStringList twoChar = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                            QStringLiteral("!="), QStringLiteral("==")};
        const QString two = m_s.mid(m_pos, 2);
        if (twoChar.contains(two)) {
            t.type = Token::Type::Op;
            t.text = two == QLatin1String("==") ? QStringLiteral("=") : two;
            m_pos += 2;
            return t;
        }
        if (QStringLiteral("+-*/()=<>,.&[]").contains(c)) {
            // Brackets inside an expression group like parentheses: [SUM([从表.金额])].
            t.type = Token::Type::Op;
            t.text = c == QLatin1Char('[')   ? QStringLiteral("(")
                     : c == QLatin1Char(']') ? QStringLiteral(")")
                                             : QString(c);
            ++m_pos;
            return t;
        }
        t.type = Token::Type::Error;
        t.text = QStringLiteral("无法识别的字符“%1”").arg(c);
        return t;
    }

private:
    const QString &m_s;
    int m_pos = 0;
};

using Node = ReportExprNode;
using NodePtr = ReportExprNodePtr;

class Parser {
public:
    Parser(const QString &source, int offset) : m_lexer(source), m_offset(offset) { advance(); }

    NodePtr parseAll()
    {
        NodePtr root = parseExpression();
        if (!m_error.isEmpty())
            return {};
        if (m_tok.type != Token::Type::End) {
            fail(QStringLiteral("多余的内容“%1”").arg(m_tok.text));
            return {};
        }
        return root;
    }
    QString error() const { return m_error; }
    int errorPosition() const { return m_errorPos; }

private:
    void advance()
    {
        m_tok = m_lexer.next();
        if (m_tok.type == Token::Type::Error)
            fail(m_tok.text);
    }
    void fail(const QString &message)
    {
        if (m_error.isEmpty()) {
            m_error = message;
            m_errorPos = m_tok.position + m_offset;
        }
    }
    bool isOp(const char *op) const
    {
        return m_tok.type == Token::Type::Op && m_tok.text == QLatin1String(op);
    }
    bool isKeyword(const char *word) const
    {
        return m_tok.type == Token::Type::Ident &&
               m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool expectOp(const char *op)
    {
        if (!isOp(op)) {
            fail(m_tok.type == Token::Type::End
                     ? QStringLiteral("表达式不完整，缺少“%1”").arg(QLatin1String(op))
                     : QStringLiteral("此处应为“%1”").arg(QLatin1String(op)));
            return false;
        }
        advance();
        return true;
    }
    NodePtr make(Node node)
    {
        // Evaluation recurses over the tree: bound its size.
        if (++m_nodes > 2000) {
            fail(QStringLiteral("表达式太长"));
            return {};
        }
        return NodePtr(new Node(std::move(node)));
    }
    NodePtr binary(const QString &op, NodePtr a, NodePtr b, int position)
    {
        Node n;
        n.type = Node::Type::Binary;
        n.op = op;
        n.args = {a, b};
        n.position = position;
        return make(n);
    }

    NodePtr parseExpression()
    {
        if (++m_depth > 200) {
            fail(QStringLiteral("表达式嵌套太深"));
            return {};
        }
        NodePtr result;
        if (isKeyword("if")) {
            const int pos = m_tok.position;
            advance();
            NodePtr c = parseExpression();
            if (!m_error.isEmpty())
                return {};
            if (!isKeyword("then")) {
                fail(QStringLiteral("if 之后缺少 then"));
                return {};
            }
            advance();
            NodePtr a = parseExpression();
            if (!m_error.isEmpty())
                return {};
            if (!isKeyword("else")) {
                fail(QStringLiteral("if ... then 之后缺少 else"));
                return {};
            }
            advance();
            NodePtr b = parseExpression();
            Node n;
            n.type = Node::Type::If;
            n.args = {c, a, b};
            n.position = pos;
            result = make(n);
        } else {
            result = parseOr();
        }
        --m_depth;
        return m_error.isEmpty() ? result : NodePtr();
    }

    NodePtr parseOr()
    {
        NodePtr left = parseAnd();
        while (m_error.isEmpty() && isKeyword("or")) {
            const int pos = m_tok.position;
            advance();
            left = binary(QStringLiteral("or"), left, parseAnd(), pos);
        }
        return left;
    }
    NodePtr parseAnd()
    {
        NodePtr left = parseNot();
        while (m_error.isEmpty() && isKeyword("and")) {
            const int pos = m_tok.position;
            advance();
            left = binary(QStringLiteral("and"), left, parseNot(), pos);
        }
        return left;
    }
    // Guards the recursive rules against stack exhaustion on hostile texts.
    bool tooDeep()
    {
        if (m_depth > 200) {
            fail(QStringLiteral("表达式嵌套太深"));
            return true;
        }
        return false;
    }

    NodePtr parseNot()
    {
        if (isKeyword("not")) {
            if (tooDeep())
                return {};
            ++m_depth;
            const int pos = m_tok.position;
            advance();
            Node n;
            n.type = Node::Type::Unary;
            n.op = QStringLiteral("not");
            n.args = {parseNot()};
            n.position = pos;
            --m_depth;
            return m_error.isEmpty() ? make(n) : NodePtr();
        }
        return parseComparison();
    }
    NodePtr parseComparison()
    {
        NodePtr left = parseAdditive();
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                        QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                                        QStringLiteral(">=")};
        if (m_error.isEmpty() && m_tok.type == Token::Type::Op && ops.contains(m_tok.text)) {
            const QString op = m_tok.text == QLatin1String("!=") ? QStringLiteral("<>") : m_tok.text;
            const int pos = m_tok.position;
            advance();
            left = binary(op, left, parseAdditive(), pos);
        }
        return left;
    }
    NodePtr parseAdditive()
    {
        NodePtr left = parseMultiplicative();
        while (m_error.isEmpty() && (isOp("+") || isOp("-") || isOp("&"))) {
            const QString op = m_tok.text;
            const int pos = m_tok.position;
            advance();
            left = binary(op, left, parseMultiplicative(), pos);
        }
        return left;
    }
    NodePtr parseMultiplicative()
    {
        NodePtr left = parseUnary();
        while (m_error.isEmpty() && (isOp("*") || isOp("/") || isKeyword("div") || isKeyword("mod"))) {
            const QString op = m_tok.text.toLower();
            const int pos = m_tok.position;
            advance();
            left = binary(op, left, parseUnary(), pos);
        }
        return left;
    }
    NodePtr parseUnary()
    {
        if (isOp("-") || isOp("+")) {
            if (tooDeep())
                return {};
            const QString op = m_tok.text;
            const int pos = m_tok.position;
            advance();
            ++m_depth;
            NodePtr operand = parseUnary();
            --m_depth;
            if (!m_error.isEmpty())
                return {};
            if (op == QLatin1String("+"))
                return operand;
            Node n;
            n.type = Node::Type::Unary;
            n.op = op;
            n.args = {operand};
            n.position = pos;
            return make(n);
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        if (!m_error.isEmpty())
            return {};
        Node n;
        n.position = m_tok.position;
        switch (m_tok.type) {
        case Token::Type::End:
            fail(QStringLiteral("表达式不完整"));
            return {};
        case Token::Type::Error:
            return {};
        case Token::Type::Number: {
            n.type = Node::Type::Literal;
            if (m_tok.text.contains(QLatin1Char('.'))) {
                bool ok = false;
                const Decimal d = Decimal::fromString(m_tok.text, -1, &ok);
                if (!ok || m_tok.text.size() > 19) {
                    fail(QStringLiteral("数字太长：%1").arg(m_tok.text));
                    return {};
                }
                n.literal = QVariant::fromValue(d);
            } else {
                bool ok = false;
                const qlonglong v = m_tok.text.toLongLong(&ok);
                if (!ok) {
                    fail(QStringLiteral("数字太大：%1").arg(m_tok.text));
                    return {};
                }
                n.literal = QVariant(v);
            }
            advance();
            return make(n);
        }
        case Token::Type::String:
            n.type = Node::Type::Literal;
            n.literal = m_tok.text;
            advance();
            return make(n);
        case Token::Type::Op:
            if (isOp("(")) {
                advance();
                NodePtr inner = parseExpression();
                if (!m_error.isEmpty() || !expectOp(")"))
                    return {};
                return inner;
            }
            fail(QStringLiteral("此处不能是“%1”").arg(m_tok.text));
            return {};
        case Token::Type::Ident:
            break;
        }

        const QString name = m_tok.text;
        advance();
        if (isOp(".")) {
            advance();
            if (m_tok.type != Token::Type::Ident && m_tok.type != Token::Type::String) {
                fail(QStringLiteral("“%1.”之后缺少字段名").arg(name));
                return {};
            }
            n.type = Node::Type::Field;
            n.dataset = name;
            n.field = m_tok.text;
            advance();
            return make(n);
        }
        if (isOp("(")) {
            advance();
            QList<NodePtr> args;
            if (!isOp(")")) {
                for (;;) {
                    NodePtr arg = parseExpression();
                    if (!m_error.isEmpty())
                        return {};
                    args.append(arg);
                    if (isOp(","))
                        advance();
                    else
                        break;
                }
            }
            if (!expectOp(")"))
                return {};
            return makeCall(name, args, n.position);
        }
        const QString upper = name.toUpper();
        static const QHash<QString, ReportSystemValue> systemNames = {
            {QStringLiteral("PAGE"), ReportSystemValue::Page},
            {QStringLiteral("PAGE#"), ReportSystemValue::Page},
            {QStringLiteral("TOTALPAGES"), ReportSystemValue::TotalPages},
            {QStringLiteral("TOTALPAGES#"), ReportSystemValue::TotalPages},
            {QStringLiteral("LINE"), ReportSystemValue::Line},
            {QStringLiteral("LINE#"), ReportSystemValue::Line},
            {QStringLiteral("DATE"), ReportSystemValue::Date},
            {QStringLiteral("TIME"), ReportSystemValue::Time},
            {QStringLiteral("NOW"), ReportSystemValue::Now},
        };
        if (systemNames.contains(upper)) {
            n.type = Node::Type::System;
            n.system = systemNames.value(upper);
            return make(n);
        }
        if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
            n.type = Node::Type::Literal;
            n.literal = upper == QLatin1String("TRUE");
            return make(n);
        }
        if (upper == QLatin1String("NULL")) {
            n.type = Node::Type::Literal;
            return make(n);
        }
        n.type = Node::Type::Name;
        n.name = name;
        return make(n);
    }

    NodePtr makeCall(const QString &name, const QList<NodePtr> &args, int position)
    {
        static const QHash<QString, ReportAggregate> aggregates = {
            {QStringLiteral("SUM"), ReportAggregate::Sum}, {QStringLiteral("COUNT"), ReportAggregate::Count},
            {QStringLiteral("AVG"), ReportAggregate::Avg}, {QStringLiteral("MIN"), ReportAggregate::Min},
            {QStringLiteral("MAX"), ReportAggregate::Max},
        };
        const QString upper = name.toUpper();
        Node n;
        n.position = position;
        n.args = args;
        if (aggregates.contains(upper)) {
            n.type = Node::Type::Aggregate;
            n.aggregate = aggregates.value(upper);
            const bool countRows = n.aggregate == ReportAggregate::Count && args.size() == 1 &&
                                   args.first()->type == Node::Type::Name;
            if (countRows) {
                n.dataset = args.first()->name;
                n.args.clear();
            } else if (args.size() != 1) {
                m_errorPos = -1;
                fail(QStringLiteral("%1 需要一个参数").arg(upper));
                m_errorPos = position + m_offset;
                return {};
            }
            return make(n);
        }
        if (upper == QLatin1String("IIF") || upper == QLatin1String("IF")) {
            if (args.size() != 3) {
                fail(QStringLiteral("%1 需要三个参数").arg(upper));
                m_errorPos = position + m_offset;
                return {};
            }
            n.type = Node::Type::If;
            return make(n);
        }
        n.type = Node::Type::Call;
        n.name = name;
        return make(n);
    }

    Lexer m_lexer;
    Token m_tok;
    int m_offset;
    int m_depth = 0;
    int m_nodes = 0;
    QString m_error;
    int m_errorPos = -1;
};

bool nodeUsesTotalPages(const NodePtr &node)
{
    if (!node)
        return false;
    if (node->type == Node::Type::System && node->system == ReportSystemValue::TotalPages)
        return true;
    for (const NodePtr &arg : node->args)
        if (nodeUsesTotalPages(arg))
            return true;
    return false;
}

void collectDatasets(const NodePtr &node, QStringList *out)
{
    if (!node)
        return;
    if ((node->type == Node::Type::Field ||
         (node->type == Node::Type::Aggregate && !node->dataset.isEmpty())) &&
        !out->contains(node->dataset, Qt::CaseInsensitive))
        out->append(node->dataset);
    for (const NodePtr &arg : node->args)
        collectDatasets(arg, out);
}

void collectFields(const NodePtr &node, QList<QPair<QString, QString>> *out)
{
    if (!node)
        return;
    if (node->type == Node::Type::Field && !out->contains({node->dataset, node->field}))
        out->append({node->dataset, node->field});
    for (const NodePtr &arg : node->args)
        collectFields(arg, out);
}

} // namespace

ReportExpression ReportExpression::parse(const QString &source, int offset)
{
    ReportExpression e;
    e.m_source = source;
    Parser parser(source, offset);
    e.m_root = parser.parseAll();
    e.m_error = parser.error();
    e.m_errorPosition = parser.errorPosition();
    if (!e.m_root && e.m_error.isEmpty()) {
        e.m_error = QStringLiteral("表达式为空");
        e.m_errorPosition = offset;
    }
    return e;
}

QVariant ReportExpression::evaluate(ReportEvalContext &context, QString *error) const
{
    if (!isValid()) {
        *error = m_error;
        return {};
    }
    return context.evaluateNode(m_root, error);
}

bool ReportExpression::usesTotalPages() const
{
    return nodeUsesTotalPages(m_root);
}

QStringList ReportExpression::datasets() const
{
    QStringList result;
    collectDatasets(m_root, &result);
    return result;
}

QList<QPair<QString, QString>> ReportExpression::fieldReferences() const
{
    QList<QPair<QString, QString>> result;
    collectFields(m_root, &result);
    return result;
}

QVariant ReportEvalContext::evaluateNode(const ReportExprNodePtr &node, QString *error)
{
    if (!error->isEmpty() || !node)
        return {};
    using namespace ReportValue;
    auto check = [error](const Result &r) {
        if (!r.error.isEmpty() && error->isEmpty())
            *error = r.error;
        return r.value;
    };
    switch (node->type) {
    case Node::Type::Literal:
        return node->literal;
    case Node::Type::Field:
        return fieldValue(node->dataset, node->field, error);
    case Node::Type::Name:
        *error = QStringLiteral("未知的名称“%1”").arg(node->name);
        return {};
    case Node::Type::System:
        return systemValue(node->system);
    case Node::Type::If: {
        const QVariant c = evaluateNode(node->args.at(0), error);
        if (!error->isEmpty())
            return {};
        return evaluateNode(node->args.at(isTrue(c) ? 1 : 2), error);
    }
    case Node::Type::Unary: {
        const QVariant a = evaluateNode(node->args.at(0), error);
        if (node->op == QLatin1String("not"))
            return !isTrue(a);
        return check(negate(a));
    }
    case Node::Type::Binary: {
        const QString &op = node->op;
        const QVariant a = evaluateNode(node->args.at(0), error);
        if (!error->isEmpty())
            return {};
        if (op == QLatin1String("and") && !isTrue(a))
            return false;
        if (op == QLatin1String("or") && isTrue(a))
            return true;
        const QVariant b = evaluateNode(node->args.at(1), error);
        if (!error->isEmpty())
            return {};
        if (op == QLatin1String("and") || op == QLatin1String("or"))
            return isTrue(b);
        if (op == QLatin1String("+"))
            return check(add(a, b));
        if (op == QLatin1String("-"))
            return check(subtract(a, b));
        if (op == QLatin1String("*"))
            return check(multiply(a, b));
        if (op == QLatin1String("/"))
            return check(divide(a, b));
        if (op == QLatin1String("div"))
            return check(intDivide(a, b));
        if (op == QLatin1String("mod"))
            return check(modulo(a, b));
        if (op == QLatin1String("&"))
            return concat(a, b);
        const int c = compare(a, b);
        if (op == QLatin1String("="))
            return c == 0;
        if (op == QLatin1String("<>"))
            return c != 0;
        if (op == QLatin1String("<"))
            return c < 0;
        if (op == QLatin1String("<="))
            return c <= 0;
        if (op == QLatin1String(">"))
            return c > 0;
        if (op == QLatin1String(">="))
            return c >= 0;
        *error = QStringLiteral("未知运算符 %1").arg(op);
        return {};
    }
    case Node::Type::Call: {
        QVariantList args;
        for (const NodePtr &arg : node->args) {
            args.append(evaluateNode(arg, error));
            if (!error->isEmpty())
                return {};
        }
        return callFunction(node->name, args, error);
    }
    case Node::Type::Aggregate: {
        QString dataset = node->dataset;
        if (dataset.isEmpty() && !node->args.isEmpty()) {
            QStringList names;
            collectDatasets(node->args.first(), &names);
            dataset = names.value(0);
        }
        return aggregate(node->aggregate, node->args.value(0), dataset, error);
    }
    }
    return {};
}

ReportText ReportText::parse(const QString &text)
{
    ReportText result;
    QString literal;
    int i = 0;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            Part part;
            part.literal = literal;
            result.m_parts.append(part);
            literal.clear();
        }
    };
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('[')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                literal += c;
                i += 2;
                continue;
            }
            // Find the matching bracket, skipping quoted strings and nested brackets.
            int depth = 1;
            int j = i + 1;
            QChar quote;
            for (; j < text.size(); ++j) {
                const QChar d = text.at(j);
                if (!quote.isNull()) {
                    if (d == quote)
                        quote = QChar();
                    continue;
                }
                if (d == QLatin1Char('\'') || d == QLatin1Char('"'))
                    quote = d;
                else if (d == QLatin1Char('['))
                    ++depth;
                else if (d == QLatin1Char(']') && --depth == 0)
                    break;
            }
            if (j >= text.size()) {
                if (result.m_error.isEmpty()) {
                    result.m_error = QStringLiteral("“[”没有对应的“]”");
                    result.m_errorPosition = i;
                }
                literal += text.mid(i);
                break;
            }
            flushLiteral();
            Part part;
            part.isExpression = true;
            QString inner = text.mid(i + 1, j - i - 1);
            part.expression = ReportExpression::parse(inner, i + 1);
            if (!part.expression.isValid() && result.m_error.isEmpty()) {
                result.m_error = part.expression.error();
                result.m_errorPosition = part.expression.errorPosition();
            }
            result.m_parts.append(part);
            i = j + 1;
            continue;
        }
        literal += c;
        ++i;
    }
    flushLiteral();
    return result;
}

bool ReportText::usesTotalPages() const
{
    for (const Part &part : m_parts)
        if (part.isExpression && part.expression.usesTotalPages())
            return true;
    return false;
}

bool ReportText::hasExpressions() const
{
    for (const Part &part : m_parts)
        if (part.isExpression)
            return true;
    return false;
}
