#pragma once
// Making and checking the tables, written once for either engine's
// connection (Database over the SQLite file, PgConnection over a shared
// book), which offer the same calls.
#include "store/Schema.h"
#include "store/SqlDialect.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace moquan {

// Runs the statements as one action of `db`.
template <class Db> bool runSchemaStatements(Db &db, const QStringList &statements)
{
    if (!db.begin())
        return false;
    for (const QString &sql : statements)
        if (!db.ExecuteSql(sql)) {
            db.rollback();
            return false;
        }
    return db.commit();
}

// Whether the book holds the eight tables with their columns.
template <class Db> SchemaCheck checkSchemaTables(Db &db, const SqlDialect &d)
{
    auto rs = db.Query(QString::fromUtf8(d.tableNamesQuery));
    if (!rs.isValid())
        return SchemaCheck::NotADatabase;
    QSet<QString> present;
    for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
        present.insert(rs.textAt(1).toLower());
    rs.CloseRecordset();
    if (*d.stampTable && !present.contains(QString::fromUtf8(d.stampTable)))
        return SchemaCheck::MissingTables;
    for (const QString &table : tableNames()) {
        if (!present.contains(table.toLower()))
            return SchemaCheck::MissingTables;
        auto cols = db.Query(QString::fromUtf8(d.columnNamesQuery), {table});
        QSet<QString> names;
        for (; !cols.IsEOF(); cols.MoveNext())
            names.insert(cols.textAt(1).toLower());
        for (const QString &c : tableColumns(table))
            if (!names.contains(c.toLower()))
                return SchemaCheck::MissingTables;
    }
    return SchemaCheck::Ok;
}

} // namespace moquan
