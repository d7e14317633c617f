#pragma once
// The actions the crash-safety harness runs in a loop while it is killed at
// random points.  Each one is a pair: `prepare` picks its target in the
// database and returns the facts a checker needs (written to the journal
// before the action starts); `perform` runs it through the program's own
// store functions; `check`, after a kill, says whether the database holds the
// action wholly, not at all, or in part.
//
// To add one: write the three functions and add a row to actions() in
// CrashActions.cpp.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QRandomGenerator;

namespace moquan {
class Database;
}

namespace moquan::crashtest {

enum class Verdict { Present, Absent, Partial };

struct Finding {
    Verdict verdict = Verdict::Partial;
    QString detail; // what was seen, for a partial one
};

struct Action {
    QString kind;
    int weight = 1; // how often it is picked, relative to the others
    // Facts of the action about to run; nullopt when it has no target now.
    // `unique` is a text never used before, for new names.
    std::function<std::optional<QJsonObject>(Database &, QRandomGenerator &, const QString &unique)>
        prepare;
    // True when the store reported success.
    std::function<bool(Database &, const QJsonObject &facts)> perform;
    std::function<Finding(Database &, const QJsonObject &facts)> check;
    // A refused action normally leaves it absent; a refused backup leaves
    // today's earlier copy, which looks present.
    bool refusedMayLookPresent = false;
};

const QList<Action> &actions();

// The last purchase and sale ids of the stock snapshot that setup wrote:
// rows above them are the harness's own.
qint64 snapshotLastPurchase();
qint64 snapshotLastSale();
const Action *findAction(const QString &kind);

QString verdictText(Verdict v);

} // namespace moquan::crashtest
