// moquan_datagen: fills a data directory with a seller's ten years of made-up
// data, so the program can be tried (and timed) on a book of real size.
//   moquan_datagen [--factor F] [--seed N] [--last-day YYYY-MM-DD] [DIR]
// DIR defaults to the program's data directory ($MOQUAN_HOME, otherwise
// ~/.local/share/moquan).  An existing database is never touched.
#include "bench/DataGenerator.h"
#include "platform/DataDirectory.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

using namespace moquan;

// Reads the options into a GeneratorOptions, points the data directory at DIR when one is given,
// then builds the database at databasePath() and prints the counts and the elapsed milliseconds.
// It exits with 2 for a bad option, 1 when generation fails and 0 on success.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("为墨泉进销存生成十年的模拟数据"));
    parser.addHelpOption();
    const QCommandLineOption factor(QStringLiteral("factor"),
                                    QStringLiteral("规模（1 = 10 000 个产品、各 200 000 条进货和销售）"),
                                    QStringLiteral("F"), QStringLiteral("1"));
    // The seed's default text comes from a default-constructed GeneratorOptions, so the help text
    // and an unset --seed both show the generator's own default.
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("随机种子"),
                                  QStringLiteral("N"), QString::number(GeneratorOptions().seed));
    const QCommandLineOption lastDay(QStringLiteral("last-day"),
                                     QStringLiteral("最后一天（默认今天）"),
                                     QStringLiteral("YYYY-MM-DD"));
    parser.addOptions({factor, seed, lastDay});
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("数据目录"));
    parser.process(app);

    GeneratorOptions options;
    bool ok = false;
    options.factor = parser.value(factor).toDouble(&ok);
    if (!ok || options.factor <= 0) {
        std::fprintf(stderr, "规模无效：%s\n", qPrintable(parser.value(factor)));
        return 2;
    }
    options.seed = parser.value(seed).toULongLong(&ok);
    if (!ok) {
        std::fprintf(stderr, "种子无效：%s\n", qPrintable(parser.value(seed)));
        return 2;
    }
    // Without --last-day, options.lastDay keeps the value it has in GeneratorOptions.
    if (parser.isSet(lastDay)) {
        // Only ISO dates are read, so a date like 2023-02-30 gives an invalid QDate and exits with
        // 2.
        options.lastDay = QDate::fromString(parser.value(lastDay), Qt::ISODate);
        if (!options.lastDay.isValid()) {
            std::fprintf(stderr, "日期无效：%s\n", qPrintable(parser.value(lastDay)));
            return 2;
        }
    }

    // Only the first positional argument is used, and any others are ignored.
    const QStringList dirs = parser.positionalArguments();
    if (!dirs.isEmpty()) {
        QDir().mkpath(dirs.first());
        // MOQUAN_HOME is set to the absolute path before databasePath() runs, so that call
        // resolves inside DIR. A relative DIR is fixed against the current working directory at
        // this point.
        qputenv("MOQUAN_HOME", QDir(dirs.first()).absolutePath().toUtf8());
    }
    const QString path = databasePath();

    // The timer measures only the generation, not the option parsing.
    QElapsedTimer timer;
    timer.start();
    GeneratedCounts counts;
    QString error;
    if (!generateDatabaseFile(path, options, &counts, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Each count is cast to long long so that it matches its %lld specifier whatever type the
    // field is declared with.
    std::printf("%s\n  %lld 个品牌，%lld 个类别，%lld 个产品，%lld 位顾客，%lld 条进货，%lld 条销售，"
                "%lld 条备忘，%lld 个课程（%lld ms）\n",
                qPrintable(path), static_cast<long long>(counts.brands),
                static_cast<long long>(counts.categories), static_cast<long long>(counts.products),
                static_cast<long long>(counts.customers), static_cast<long long>(counts.purchases),
                static_cast<long long>(counts.sales), static_cast<long long>(counts.memos),
                static_cast<long long>(counts.courses), static_cast<long long>(timer.elapsed()));
    return 0;
}
