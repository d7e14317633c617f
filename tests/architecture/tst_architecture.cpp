// The rules of the source tree that keep the book exact and the subsystems
// apart, read from the sources themselves: which folder may include which,
// where SQL may be run, where the net share of an amount is written, and that
// every header belongs to a target.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <functional>

namespace {

// The subsystems from the bottom up (docs/architecture.md).  A folder
// includes only its own headers and those of folders of a lower rank;
// folders of the same rank do not include each other.
const QHash<QString, int> &ranks()
{
    static const QHash<QString, int> r{
        {QStringLiteral("platform"), 0}, {QStringLiteral("store"), 1},
        {QStringLiteral("chrome"), 2},   {QStringLiteral("listtools"), 3},
        {QStringLiteral("catalog"), 4},  {QStringLiteral("customers"), 5},
        {QStringLiteral("stock"), 6},    {QStringLiteral("dashboard"), 7},
        {QStringLiteral("notes"), 7},    {QStringLiteral("app"), 8},
    };
    return r;
}

QString sourceRoot() { return qEnvironmentVariable("MOQUAN_TEST_SOURCE") + QStringLiteral("/src"); }

struct SourceFile {
    QString path;   // relative to src/, e.g. "catalog/CatalogStore.cpp"
    QString folder; // "catalog"; empty for src/main.cpp
    QString text;
};

QList<SourceFile> sources()
{
    QList<SourceFile> out;
    const QDir root(sourceRoot());
    QDirIterator it(root.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        QFile f(it.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const qsizetype slash = path.indexOf(u'/');
        out.append({path, slash < 0 ? QString() : path.left(slash), QString::fromUtf8(f.readAll())});
    }
    return out;
}

// A store file: the store subsystem, or a subsystem's store class.
bool isStoreFile(const SourceFile &f)
{
    const QString base = QFileInfo(f.path).completeBaseName();
    return f.folder == QStringLiteral("store") || base.endsWith(QStringLiteral("Store"));
}

// The text without comments and string literals, so that a rule is not
// tripped by what a comment says about it.
QString codeOnly(const QString &text)
{
    static const QRegularExpression strip(
        QStringLiteral("//[^\\n]*|/\\*.*?\\*/|\"(?:\\\\.|[^\"\\\\\\n])*\""),
        QRegularExpression::DotMatchesEverythingOption);
    return QString(text).replace(strip, QStringLiteral(" "));
}

// The SQL-shaped texts among the string literals of a source: the literals
// of one statement are read together, so that SQL split over adjacent
// literals or glued from pieces ("select " + columns + " from 产品") is seen.
// Comments and character literals ('"') are passed over.
QStringList sqlShapedLiterals(const QString &text)
{
    static const QRegularExpression token(
        QStringLiteral("//[^\\n]*|/\\*.*?\\*/"
                       "|R\"([^(\\s\"]{0,16})\\((.*?)\\)\\1\""
                       "|\"((?:\\\\.|[^\"\\\\\\n])*)\""
                       "|'(?:\\\\.|[^'\\\\\\n]){1,10}'"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression statementEnd(QStringLiteral("[;{}]"));
    static const QRegularExpression sql(
        QStringLiteral("\\bselect\\b.*\\bfrom\\b|\\binsert\\s+into\\b|\\bupdate\\b.*\\bset\\b"
                       "|\\bdelete\\s+from\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList found;
    QString statement;
    qsizetype codeFrom = 0;
    const auto endStatement = [&] {
        if (statement.contains(sql))
            found << statement.simplified();
        statement.clear();
    };
    for (auto m = token.globalMatch(text); m.hasNext();) {
        const QRegularExpressionMatch t = m.next();
        const bool raw = t.capturedStart(2) >= 0;
        const bool plain = t.capturedStart(3) >= 0;
        if (!raw && !plain)
            continue;
        if (text.mid(codeFrom, t.capturedStart() - codeFrom).contains(statementEnd))
            endStatement();
        statement += (raw ? t.captured(2) : t.captured(3)) + QLatin1Char(' ');
        codeFrom = t.capturedEnd();
    }
    endStatement();
    return found;
}

} // namespace

class tst_Architecture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void includesFollowTheOrder();
    void noIncludeCyclesInAFolder();
    void sqlOnlyInStores();
    void sqlShapedLiteralsAreSeen_data();
    void sqlShapedLiteralsAreSeen();
    void sqlTextOnlyInStores();
    void netShareOnlyInMoney();
    void everyHeaderIsInATarget();
    void testsFindControlsThroughSupport();
};

void tst_Architecture::initTestCase()
{
    QVERIFY2(QDir(sourceRoot()).exists(), "MOQUAN_TEST_SOURCE must name the project");
    // Every folder of src/ has its place in the order, so a new one is placed
    // on purpose.
    const QStringList folders = QDir(sourceRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &folder : folders)
        QVERIFY2(ranks().contains(folder), qPrintable(folder + " has no place in the order"));
}

void tst_Architecture::includesFollowTheOrder()
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/"),
                                            QRegularExpression::MultilineOption);
    QStringList wrong;
    for (const SourceFile &f : sources()) {
        const int own = f.folder.isEmpty() ? ranks().value(QStringLiteral("app")) + 1
                                           : ranks().value(f.folder);
        for (auto m = include.globalMatch(f.text); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (target == f.folder || !ranks().contains(target))
                continue;
            if (ranks().value(target) >= own)
                wrong << f.path + QStringLiteral(" includes ") + target;
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

// The folders whose files form no cycle of includes: a header and its .cpp
// count as one module, and no module reaches itself through the includes of
// its own folder.  Add a folder here once its cycles are gone.
const QStringList &acyclicFolders()
{
    static const QStringList folders = {QStringLiteral("store"), QStringLiteral("stock")};
    return folders;
}

void tst_Architecture::noIncludeCyclesInAFolder()
{
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s+\"([a-z]+)/([A-Za-z0-9_]+)\\.h\""),
        QRegularExpression::MultilineOption);
    QStringList cycles;
    for (const QString &folder : acyclicFolders()) {
        QHash<QString, QSet<QString>> uses; // module -> the modules of the folder it includes
        for (const SourceFile &f : sources()) {
            if (f.folder != folder)
                continue;
            const QString module = QFileInfo(f.path).completeBaseName();
            QSet<QString> &out = uses[module];
            for (auto m = include.globalMatch(f.text); m.hasNext();) {
                const QRegularExpressionMatch hit = m.next();
                if (hit.captured(1) == folder && hit.captured(2) != module)
                    out.insert(hit.captured(2));
            }
        }
        // A depth-first walk: a module met again while it is still on the
        // path closes a cycle, named from it round to itself.
        QHash<QString, int> state; // 1 on the path, 2 done
        QStringList path;
        std::function<void(const QString &)> visit = [&](const QString &module) {
            state[module] = 1;
            path << module;
            QStringList next(uses.value(module).cbegin(), uses.value(module).cend());
            next.sort();
            for (const QString &to : next) {
                if (state.value(to) == 1)
                    cycles << folder + QStringLiteral(": ")
                                  + path.mid(path.indexOf(to)).join(QStringLiteral(" -> "))
                                  + QStringLiteral(" -> ") + to;
                else if (state.value(to) == 0)
                    visit(to);
            }
            path.removeLast();
            state[module] = 2;
        };
        QStringList modules = uses.keys();
        modules.sort();
        for (const QString &module : modules)
            if (state.value(module) == 0)
                visit(module);
    }
    QVERIFY2(cycles.isEmpty(), qPrintable(cycles.join(QStringLiteral("\n"))));
}

void tst_Architecture::sqlOnlyInStores()
{
    static const QRegularExpression sql(QStringLiteral(
        "\\b(Pg)?Recordset\\b|\\bsqlite3_\\w+|\\bsqlite3\\.h\\b|\\bPQ\\w+\\(|\\blibpq-fe\\.h\\b"));
    QStringList wrong;
    for (const SourceFile &f : sources())
        if (!isStoreFile(f) && codeOnly(f.text).contains(sql))
            wrong << f.path;
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

void tst_Architecture::sqlShapedLiteralsAreSeen_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("seen");
    QTest::newRow("select") << R"s(q = QStringLiteral("select a from 产品 where b=?");)s" << true;
    QTest::newRow("upper case") << R"s(q = "SELECT * FROM 产品";)s" << true;
    QTest::newRow("insert") << R"s(q = "Insert Into 进货 values (?)";)s" << true;
    QTest::newRow("update") << R"s(q = "update 产品 set 库存数=库存数+?";)s" << true;
    QTest::newRow("delete") << R"s(q = "delete from 产品 where id=?";)s" << true;
    QTest::newRow("adjacent literals") << "q = \"select a \"\n    \"from 产品\";" << true;
    QTest::newRow("glued from pieces")
        << R"s(q = QStringLiteral("select ") + columns + QStringLiteral(" from 产品");)s" << true;
    QTest::newRow("raw literal") << "q = R\"x(select a from \"产品\")x\";" << true;
    QTest::newRow("after a quote character")
        << R"s(c = QLatin1Char('"'); q = "select a from 产品";)s" << true;
    QTest::newRow("comment") << "// select a from 产品, then update 产品 set b\nq = 1;" << false;
    QTest::newRow("two statements") << R"s(a = "select"; b = "from";)s" << false;
    QTest::newRow("words that hold the keywords")
        << R"s(a = "selected from the list, updates settings, deleted";)s" << false;
    QTest::newRow("Chinese text") << R"s(a = QStringLiteral("从产品中选择，更新设置");)s" << false;
}

void tst_Architecture::sqlShapedLiteralsAreSeen()
{
    QFETCH(QString, source);
    QFETCH(bool, seen);
    QCOMPARE(!sqlShapedLiterals(source).isEmpty(), seen);
}

// SQL text is written only where it is run, so a window or list tool can ask
// a store only for what the store offers, never hand it a statement.
void tst_Architecture::sqlTextOnlyInStores()
{
    QStringList wrong;
    for (const SourceFile &f : sources())
        if (!isStoreFile(f))
            for (const QString &literal : sqlShapedLiterals(f.text))
                wrong << f.path + QStringLiteral(": ") + literal;
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

void tst_Architecture::netShareOnlyInMoney()
{
    QStringList wrong;
    for (const SourceFile &f : sources())
        if (!f.path.startsWith(QStringLiteral("store/Money.")) && f.text.contains(QStringLiteral("0.85")))
            wrong << f.path;
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

// Each header is listed by the CMakeLists.txt of its folder or of a folder
// above it, so that it belongs to a target (its tools and checks see it) and
// a forgotten or orphaned header shows here.
void tst_Architecture::everyHeaderIsInATarget()
{
    const QDir project(qEnvironmentVariable("MOQUAN_TEST_SOURCE"));
    QStringList wrong;
    for (const char *top : {"src", "tests", "bench", "tools", "fuzz"}) {
        QDirIterator it(project.filePath(QString::fromLatin1(top)), {QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString header = it.next();
            bool listed = false;
            for (QDir dir = QFileInfo(header).dir(); !listed; dir.cdUp()) {
                QFile lists(dir.filePath(QStringLiteral("CMakeLists.txt")));
                if (lists.open(QIODevice::ReadOnly)) {
                    const QString name = QRegularExpression::escape(dir.relativeFilePath(header));
                    listed = QString::fromUtf8(lists.readAll())
                                 .contains(QRegularExpression(QStringLiteral("(^|[\\s(/])") + name
                                                                  + QStringLiteral("($|[\\s)])"),
                                                              QRegularExpression::MultilineOption));
                }
                if (dir == project)
                    break;
            }
            if (!listed)
                wrong << project.relativeFilePath(header);
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

// A test finds a control through child<T> (tests/support/WhenOpen.h), which
// fails at the asking line when the control is missing; a raw findChild
// gives null and the test crashes instead of saying which control went.
void tst_Architecture::testsFindControlsThroughSupport()
{
    const QDir tests(qEnvironmentVariable("MOQUAN_TEST_SOURCE") + QStringLiteral("/tests"));
    QVERIFY2(tests.exists(), "MOQUAN_TEST_SOURCE must name the project");
    static const QRegularExpression rawFind(QStringLiteral("\\bfindChild\\s*<"));
    QStringList wrong;
    QDirIterator it(tests.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = tests.relativeFilePath(it.next());
        if (path.startsWith(QStringLiteral("support/")))
            continue;
        QFile f(it.filePath());
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        if (codeOnly(QString::fromUtf8(f.readAll())).contains(rawFind))
            wrong << path;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

QTEST_GUILESS_MAIN(tst_Architecture)
#include "tst_architecture.moc"
