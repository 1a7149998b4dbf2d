#pragma once
// The checked result every store returns: a value, or the error text the window shows (or logs)
// next to its fixed message. Predicates and stores never show messages themselves.
//
//     Result<TLotRecord> lot = LotStore::Read(*DM, id);
//     if (!lot) { qWarning() << lot.error(); ShowError(MsgReadDataError, this); return false; }
//     use(lot->Name);

#include <QString>
#include <utility>
#include <variant>

struct Failure {
    QString error;
};

// A failure with the given text (the driver's, or a rule's own).
inline Failure Fail(const QString& error) { return Failure{error}; }

template <class T>
class Result {
public:
    Result(T value) : m_data(std::move(value)) {}
    Result(Failure failure) : m_data(std::move(failure)) {}

    bool ok() const { return m_data.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_data); }
    T& value() & { return std::get<0>(m_data); }
    T&& value() && { return std::get<0>(std::move(m_data)); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }

    // The value, or `fallback` on failure.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }
    // Empty on success.
    QString error() const { return ok() ? QString() : std::get<1>(m_data).error; }

private:
    std::variant<T, Failure> m_data;
};

// A result without a value: done, or failed with its text.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_ok(false), m_error(std::move(failure.error)) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    QString error() const { return m_error; }

private:
    bool m_ok = true;
    QString m_error;
};

using Status = Result<void>;
