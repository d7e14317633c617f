#pragma once
// Every edit of a stored record is saved against the values the window
// showed: inside the save's transaction the store reads the row again (held
// against other desks' writes until the action ends, `heldRow`) and compares
// it with what the window read.  A row another desk or another window
// changed meanwhile is not written over: the save is refused with the words
// below and what is stored now, and the window lets the user take those
// values or keep theirs and save again, now against the values just read.
#include <QList>
#include <QString>
#include <algorithm>
#include <utility>

namespace moquan {

class Database;

inline const QString kChangedMeanwhile = QStringLiteral("这条记录在您打开后已被另一台电脑修改");

// A record's fields as the user sees them: the word of each field and its
// value as text.
using FieldTexts = QList<std::pair<QString, QString>>;

// The refusal: kChangedMeanwhile, then each field whose stored value differs
// from the one the window read, with its stored value ("联系电话：139…"),
// in the order of `stored`.
QString changedMeanwhileText(const FieldTexts &read, const FieldTexts &stored);

// `select` (a query of one row) made to hold the row it reads until the
// action ends, so that no other desk changes it between the check and the
// write (the file's action holds the whole book from its start).
QString heldRow(const Database &db, const QString &select);

} // namespace moquan
