#pragma once
// What a store call hands back: its value, or why it failed.  Every store
// read and write returns one, so that a window can never take a read that
// failed for an empty list, a missing row or ￥0: it has to ask ok() first
// and, when the call failed, show reason() (see readFailureText).
//
// Written here because Debian 12 carries no expected<T, E> library for C++20
// (std::expected arrives with C++23); this is the small part of it we use.
#include "store/DbFailure.h"

#include <QString>
#include <any>
#include <optional>
#include <utility>
#include <variant>

namespace moquan {

class Database;
class Recordset;

// Why a store refused an action by a rule of its own, for a window that acts
// on the particular refusal (puts the cursor in the box at fault, offers the
// values stored meanwhile).  The words for the user are the Failure's reason,
// made by the store.
enum class Refusal {
    None,          // not a refusal: the database failed (see Failure::kind)
    NameMissing,   // a name (or subject) that is required is empty
    NameTaken,     // the name belongs to another record
    NoSuchBrand,   // a category's brand is not a brand
    NoSuchProduct, // the product named is not in the catalogue
    NoSuchCustomer,// the buyer named is not in the register
    NotFound,      // the record is no longer stored (deleted meanwhile)
    Changed,       // the record was changed elsewhere after the window read it;
                   // Failure::stored holds it as stored now
    NotANumber,    // a box holds text where its column wants a number
    NotADate,      // a box holds text that is no date
    TooLong,       // a text is longer than its column holds
    TooLarge,      // a number beyond what its column or the rules allow
    Other,         // a refusal no window tells apart
};

// Why a store call failed: the kind, for code that acts on it (retry a
// locked book, say the disk is full), and the reason in Chinese, for the user.
// A refusal of the store's own is kind Refused with its code.
struct Failure {
    DbFailure kind = DbFailure::Other;
    QString reason;
    Refusal refusal = Refusal::None;
    // A Changed refusal: the record as stored now, of the type the store
    // reads it as (see storedAs).
    std::any stored;

    Failure() = default;
    Failure(DbFailure kind_, QString reason_, Refusal refusal_ = Refusal::None,
            std::any stored_ = {})
        : kind(kind_), reason(std::move(reason_)), refusal(refusal_), stored(std::move(stored_))
    {
    }

    // The failure of the last statement, begin() or commit() `db` ran; Other
    // ("数据库出错") when the database recorded none.
    static Failure of(const Database &db);
    // Why reading the rows of `rows` stopped (or that the query failed).
    static Failure of(const Recordset &rows, const Database &db);
    // A refusal of the store's own, with its code and reason.
    static Failure refused(Refusal code, const QString &reason, std::any stored = {})
    {
        return {DbFailure::Refused, reason, code, std::move(stored)};
    }
    static Failure refused(const QString &reason) { return refused(Refusal::Other, reason); }

    bool isRefusal(Refusal code) const { return kind == DbFailure::Refused && refusal == code; }
    // The record stored now of a Changed refusal; null for any other failure
    // or another type.
    template <class T> const T *storedAs() const { return std::any_cast<T>(&stored); }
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
    Refusal refusal() const { return ok() ? Refusal::None : failure().refusal; }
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
    Refusal refusal() const { return ok() ? Refusal::None : failure_->refusal; }
    QString reason() const { return ok() ? QString() : failure_->reason; }

private:
    std::optional<Failure> failure_;
};

using Done = Result<void>;

// The words a window shows for a read that failed: "无法读取" + what + "：" +
// the reason, e.g. "无法读取产品列表：数据库正被其他程序占用，请稍后再试".
QString readFailureText(const QString &what, const Failure &failure);

} // namespace moquan
