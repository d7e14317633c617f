#pragma once
// Texts that repeat down a long list read once and shared: the 200 000
// sales of a book name a few thousand customers, ten thousand products,
// some thousand days and a few dozen categories, so each distinct text is
// decoded and kept once and every row holding it shares that copy (a
// QString is shared by reference).  One pool per column, living while one
// list is read.
#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

namespace moquan {

class TextPool {
public:
    // At most `limit` distinct texts are kept; past that a text is decoded
    // on its own, so a column of all-different texts costs no more than
    // reading it without the pool.
    explicit TextPool(qsizetype limit = 1 << 16) : limit_(limit) {}

    // The text of `bytes` UTF-8 bytes at `utf8`.
    QString text(const char *utf8, qsizetype bytes);
    qsizetype size() const { return texts_.size(); }

private:
    // An open-addressed table of the texts' hashes beside their places in
    // texts_: a lookup compares hashes and reads the bytes of the one text
    // whose hash matches, where a general hash table compared the bytes of
    // every text on its way.
    struct Slot {
        quint64 hash = 0;
        qint32 text = -1; // index into texts_; -1 for an empty slot
    };
    struct Kept {
        QByteArray bytes;
        QString text;
    };
    void grow();
    std::vector<Slot> slots_;
    QList<Kept> texts_;
    qsizetype limit_;
};

} // namespace moquan
