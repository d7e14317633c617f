#pragma once
// What a store call hands back: its value, or why it failed.  Every store
// read and write returns one, so that a window can never take a read that
// failed for an empty list, a missing row or ￥0: it has to ask ok() first
// and, when the call failed, show reason() (see readFailureText).
//
// Written here because Debian 12 carries no expected<T, E> library for C++20
// (std::expected arrives with C++23); this is the small part of it we use.
#include "store/Database.h"

#include <QString>
#include <optional>
#include <utility>
#include <variant>

namespace moquan {

// Why a store call failed: the kind, for code that acts on it (retry a
// locked book, say the disk is full), and the reason in Chinese, for the user.
struct Failure {
    DbFailure kind = DbFailure::Other;
    QString reason;

    // The failure of the last statement, begin() or commit() `db` ran; Other
    // ("数据库出错") when the database recorded none.
    static Failure of(const Database &db);
    // Why reading the rows of `rows` stopped (or that the query failed).
    static Failure of(const Recordset &rows, const Database &db);
    // A refusal of the store's own, with its reason.
    static Failure refused(const QString &reason) { return {DbFailure::Other, reason}; }
};

template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : v_(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    const T &value() const & { return std::get<0>(v_); }
    T &value() & { return std::get<0>(v_); }
    T &&value() && { return std::get<0>(std::move(v_)); }
    const T &operator*() const & { return value(); }
    T &operator*() & { return value(); }
    const T *operator->() const { return &value(); }
    T *operator->() { return &value(); }

    // Why it failed; only when !ok().
    const Failure &failure() const { return std::get<1>(v_); }
    DbFailure kind() const { return ok() ? DbFailure::None : failure().kind; }
    QString reason() const { return ok() ? QString() : failure().reason; }

private:
    std::variant<T, Failure> v_;
};

// A call that hands back nothing but whether it worked.
template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool ok() const { return !failure_; }
    explicit operator bool() const { return ok(); }
    const Failure &failure() const { return *failure_; }
    DbFailure kind() const { return ok() ? DbFailure::None : failure_->kind; }
    QString reason() const { return ok() ? QString() : failure_->reason; }

private:
    std::optional<Failure> failure_;
};

using Done = Result<void>;

// The words a window shows for a read that failed: "无法读取" + what + "：" +
// the reason, e.g. "无法读取产品列表：数据库正被其他程序占用，请稍后再试".
QString readFailureText(const QString &what, const Failure &failure);

} // namespace moquan
