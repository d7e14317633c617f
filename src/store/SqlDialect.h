#pragma once
// The pieces of SQL that differ between the two engines a book can live on:
// the embedded SQLite file of one desk and a PostgreSQL database shared by
// several.  Every other statement is written once, in the SQL both accept,
// with "?" for its values; a store class that needs one of the pieces below
// takes it from the dialect of its book and never asks which engine it is.
//
// Only the pieces our statements use are here.  SQLite functions that have no
// entry (glob, julianday, printf, strftime) must not appear in a store's SQL:
// give the piece an entry first.
#include <QString>
#include <QStringList>

namespace moquan {

enum class Engine { Sqlite, Postgres };

struct SqlDialect {
    Engine engine;

    // ---- Column types of the schema (store/Schema.cpp).
    const char *autoNumberType; // the row's own number, given by the engine, never reused
    const char *integerType;
    const char *realType;
    const char *bytesType;
    // Text that compares, groups, sorts and matches LIKE without regard to
    // the case of Latin letters, as every text column of the book does.
    const char *textType;
    // The length check of a short text column: %1 is the column's stored
    // name, %2 the limit in characters, %3 the column's name as the schema
    // writes it (PostgreSQL names the check after it, so that a refusal says
    // which column was too long; SQLite's message quotes the check itself).
    const char *lengthCheck;
    // Written after the closing parenthesis of CREATE TABLE.
    const char *tableOptions;
    // Statements run once, before the tables are made.
    QStringList schemaPrelude;
    // Names as they are stored: PostgreSQL folds unquoted Latin letters to
    // lower case, so the schema stores them lower-cased there and statements
    // may write "ID" or "id" unquoted on both engines.
    bool lowerCaseNames;
    // The column that keeps the order rows were added in, for the tables
    // without a number of their own ("order by rowid"): SQLite's implicit
    // rowid; on PostgreSQL a hidden column of that name (empty: none needed).
    const char *rowidColumn;

    // The one-row table whose number each action that changed the book moves
    // (empty: the engine counts changes itself, as SQLite's data_version).
    const char *stampTable;

    // ---- Statements of the engine.
    // Statements run on each new connection.
    QStringList connectionSetup;
    // The outermost level of one action (inner levels are savepoints on both).
    const char *beginAction;
    // Appended to an INSERT into a table with an id so that lastInsertId()
    // learns the new row's number (SQLite reports it without).
    const char *returningId;
    // The names of the book's tables, one a row.
    const char *tableNamesQuery;
    // The names of one table's columns, one a row; "?" is the table.
    const char *columnNamesQuery;
    // The names of the book's indexes, one a row.
    const char *indexNamesQuery;
    // The book's change stamp: a number that moves when an action of any
    // desk or program is stored.
    const char *changeStampQuery;
    // Run last in an action that changed rows (empty: nothing to run).
    const char *bumpChangeStamp;
    // Run before the first change of each action: a whole number that is 0
    // while a restore holds the book alone (the action is then refused at
    // once instead of waiting for the restore's locks or landing among its
    // rows); empty: no other program restores the book under the action.
    const char *joinAction;

    // ---- Copying a whole book (store/BookCopy.cpp).
    // Run first in a transaction that reads a whole book to copy it, so that
    // every table is read as of one moment while other desks go on working
    // (empty: nothing else writes the file while its own program copies it).
    const char *snapshotReads;
    // Run first in a copy into the book: waits for the actions of other
    // desks in flight, then makes every new one refused (joinAction) until
    // the copy ends (empty: the action holds the whole book already).
    const char *holdBookAlone;
    // Keeps other desks from changing a table, but not from reading it,
    // until the action ends, while the rows of a whole book are put in it;
    // %1 is the table (empty: the action holds the whole book already).
    const char *lockForCopy;
    // The numbering of a table, for setting it past every number it ever
    // gave out after rows were copied in with their numbers (empty: the
    // engine keeps its numbering past every number stored, as SQLite's
    // AUTOINCREMENT does).  "?" are the table as name() writes it and its
    // number column's stored name bare; the one value is the numbering's
    // name as the server writes it.
    const char *numberingName;
    // The numbering's last number and whether it was given out; %1 is the
    // name numberingName gave.
    const char *numberingMark;
    // Sets the numbering so that the next number is the second "?"; the
    // first is numberingName's value.
    const char *setNumbering;
    // Counts the restores of the book, in the stamp table, so that every
    // desk learns of one (empty: no other desk reads the book).
    const char *countRestore;
    // The stamp table's column of that count, made in a book of an earlier
    // version (empty: none).
    const char *addRestoreCount;
    // Run on a connection before a whole book is written through it (empty:
    // nothing to run).
    const char *bulkWriteSetup;

    // ---- Pieces of statements.
    // Appended to a SELECT of rows an action goes on to change on the strength
    // of what it read (a stock figure checked before it is corrected), so
    // that no other desk changes them before the action ends.  SQLite's
    // action holds the whole file from its start.
    const char *lockRows;
    // The pattern of exactText(); %1 is the column.
    const char *exactTextPattern;
    // `column` compared with its exact text, case included (a rename that
    // changes only the case of a name): "品牌 collate binary = ?" on SQLite.
    QString exactText(const QString &column) const;
    // A table or column name as the schema writes it (quoted, and folded
    // where lowerCaseNames says so).
    QString name(const QString &name) const;

    static const SqlDialect &sqlite();
    static const SqlDialect &postgres();
    static const SqlDialect &of(Engine engine);
};

// The name of the savepoint of an inner level of one action, the same on
// both engines: names follow the depth they were opened at, so the
// innermost open level is always moquan_level_<depth - 1>.
QString savepointName(int depth);

} // namespace moquan
