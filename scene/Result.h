#pragma once

#include <QString>

#include <type_traits>
#include <utility>
#include <variant>

namespace zem {

// Why something failed, for a caller that treats the reasons differently. The text says it to the user;
// the cause is for code.
enum class FailureCause {
    Other,
    Missing,   // no file of that name: never there, or deleted or moved while it was open
    DiskFull,  // no space left for the change
    ReadOnly,  // the file or its folder cannot be written
    Locked,    // another program holds a lock on the file, or is in the middle of changing it
    Damaged,   // a scene file that cannot be read: damaged, cut short or unreadable
    NotAScene, // not a scene file, or one of a format this library does not read
};

// A failure as it reaches the user: one text naming the file and the reason.
struct Failure {
    QString text;
    FailureCause cause = FailureCause::Other;
};

// A value or the failure that stands in its place (the shape of std::expected). Test it with
// `if (!result)`, then use *result or result.failure().
template<typename T> class [[nodiscard]] Result {
public:
    template<typename U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : m_state(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& operator*() & { return std::get<0>(m_state); }
    const T& operator*() const& { return std::get<0>(m_state); }
    T&& operator*() && { return std::get<0>(std::move(m_state)); }
    T* operator->() { return &std::get<0>(m_state); }
    const T* operator->() const { return &std::get<0>(m_state); }
    template<typename U> T valueOr(U&& fallback) const&
    {
        return ok() ? std::get<0>(m_state) : T(std::forward<U>(fallback));
    }

    // An empty failure while the result holds a value.
    const Failure& failure() const
    {
        static const Failure none;
        return ok() ? none : std::get<1>(m_state);
    }
    const QString& text() const { return failure().text; }
    FailureCause cause() const { return failure().cause; }

private:
    std::variant<T, Failure> m_state;
};

// Success without a value, or a failure.
template<> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)), m_ok(false) {}

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }

    const Failure& failure() const { return m_failure; }
    const QString& text() const { return m_failure.text; }
    FailureCause cause() const { return m_failure.cause; }

private:
    Failure m_failure;
    bool m_ok = true;
};

} // namespace zem
