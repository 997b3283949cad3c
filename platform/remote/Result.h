#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <variant>

// Why an operation did not give its value. `text` is what a person may be shown;
// `detail` and `number` are for the error log (number 0: nothing to log).
struct Failure {
    enum class Kind {
        Refused,   // the peer ran the operation and said no (its reason is `text`)
        Transport, // no answer: not connected, connection lost, timeout
        BadAnswer, // an answer came but could not be read
    };
    QString text;
    qint64 number = 0;
    QString detail;
    Kind kind = Kind::Refused;

    static Failure refused(QString text, qint64 number = 0, QString detail = {})
    {
        return {std::move(text), number, std::move(detail), Kind::Refused};
    }
    static Failure transport(QString text, qint64 number = 0, QString detail = {})
    {
        return {std::move(text), number, std::move(detail), Kind::Transport};
    }
    static Failure badAnswer(QString text, qint64 number = 0, QString detail = {})
    {
        return {std::move(text), number, std::move(detail), Kind::BadAnswer};
    }
};

// A value or the failure that kept it from being made. Errors travel in this one
// form from the transport up to the windows, which alone turn them into boxes.
template <class T> class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Failure failure) : m_state(std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    const Failure &failure() const { return std::get<1>(m_state); }
    QString error() const { return ok() ? QString() : failure().text; }

private:
    std::variant<T, Failure> m_state;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }
    const Failure &failure() const { return *m_failure; }
    QString error() const { return ok() ? QString() : m_failure->text; }

private:
    std::optional<Failure> m_failure;
};
