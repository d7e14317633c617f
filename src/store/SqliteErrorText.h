#pragma once
// SQLite's failures in the user's words.  SQLite names them in English
// ("file is not a database"); the user is told a Chinese sentence, with
// SQLite's words after it in parentheses for whoever helps find the cause.
#include <QString>

namespace moquan {

// The Chinese sentence for a result code (primary or extended); a code
// without a sentence of its own gets "数据库出错".
QString sqliteErrorText(int resultCode);
// The sentence followed by SQLite's English words: "磁盘空间不足（database
// or disk is full）".  `english` empty: the code's own words
// (sqlite3_errstr).
QString sqliteErrorText(int resultCode, const QString &english);
// The same for a failure known only by SQLite's English message (an error
// text kept from a connection): the sentence of the code whose words it is,
// else "数据库出错", then the message in parentheses.  A reason of ours
// (starting with a Chinese word) is given back as it is.
QString sqliteMessageText(const QString &english);

} // namespace moquan
