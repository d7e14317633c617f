#pragma once
#include "store/DbFailure.h" // kTextLength

#include <QString>
#include <QStringList>

namespace moquan {

class Connection;
struct SqlDialect;

enum class SchemaCheck { Ok, NotADatabase, MissingTables };

// The eight tables, in the order they are created.
QStringList tableNames();
// The column names of a table, in stored order.
QStringList tableColumns(const QString &table);
// The column the engine numbers in a table ("ID" or "id"), as tableColumns
// names it; empty for 品牌 and 类别, which keep the order of entry in their
// rowid instead.
QString numberColumn(const QString &table);
// The statements that make the eight tables and their indexes in an empty
// book of the dialect's engine.
QStringList schemaStatements(const SqlDialect &dialect);
// Runs the statements as one action of the connection.
bool runSchemaStatements(Connection &db, const QStringList &statements);
// Creates the eight tables and their indexes in one transaction, in the
// connection's engine.
bool createSchema(Connection &db);
// Adds the indexes of the tables that a book made by an earlier version
// lacks (the month sums' covering indexes); changes no stored row.
bool addMissingIndexes(Connection &db);
// Whether the open file (or shared database) holds our eight tables with
// their columns.
SchemaCheck checkSchema(Connection &db);

} // namespace moquan
