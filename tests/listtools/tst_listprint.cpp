// Printing a list: the sales list of a hundred sales, sorted by quantity,
// printed through the print preview seam to a PDF file and read back with
// pdftotext: three A4 pages, the title and the column headers on every page,
// every row once and in the shown order, the totals after the last row, the
// page numbers; a closed preview prints nothing.
#include "chrome/ReportModel.h"
#include "listtools/ListPrinter.h"
#include "stock/SalesListWindow.h"
#include "stock/StockStore.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QTest>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60'000) || p.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(" failed: ")
                                + QString::fromUtf8(p.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestListPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/pdftotext")),
                 "pdftotext is needed (poppler-utils, scripts/install-deps.sh)");
    }

    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        // 顾客001..顾客100, quantity 1..100 in reverse of their dates.
        EXEC(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i < 100) "
            "insert into 销售 (购买顾客,购买产品,购买日期,产品定价,数量) "
            "select '顾客'||substr('00'||i, -3), '雅姿洁面乳', "
            "date('2011-01-01', '+'||i||' days'), 12, 101-i from n"));
    }
    void cleanup() { home.reset(); }

    void threePagesAsShown()
    {
        SalesListWindow w(nullptr);
        child<QCheckBox>(&w, "显示全部")->click();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Sorted by quantity, descending: 顾客001 (100) first.
        emit w.view()->horizontalHeader()->sectionClicked(SaleColQuantity);
        QCOMPARE(w.model()->text(0, SaleColCustomer), QStringLiteral("顾客001"));

        const QString pdf = home->file(QStringLiteral("list.pdf"));
        dlg->answerPreviewToPdf(pdf);
        click(&w, "打印列表");
        QCOMPARE(dlg->shown.last().kind, QStringLiteral("preview"));
        QCOMPARE(dlg->shown.last().text, QStringLiteral("A4 portrait"));

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        const QStringList pages =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                .split(QLatin1Char('\f'), Qt::SkipEmptyParts)
                .filter(QRegularExpression(QStringLiteral("\\S")));
        QCOMPARE(pages.size(), 3);
        const QString all = pages.join(QLatin1Char('\f'));

        const QStringList headers = {"购买顾客", "购买产品", "产品编号", "销售日期", "产品定价",
                                     "净额",     "数量",     "总金额",   "总净额",   "客户意见"};
        for (int p = 0; p < pages.size(); ++p) {
            QVERIFY2(pages[p].contains(QStringLiteral("销售列表")), qPrintable(pages[p]));
            QVERIFY(pages[p].contains(QStringLiteral("全部记录")));
            for (const QString &h : headers)
                QVERIFY2(pages[p].contains(h),
                         qPrintable(h + QStringLiteral(" on page ") + QString::number(p + 1)));
            QVERIFY(pages[p].contains(QStringLiteral("第 %1 页，共 3 页").arg(p + 1)));
            // Columns the list does not show are not printed.
            QVERIFY(!pages[p].contains(QStringLiteral("销售单号")));
        }
        // Every row once, in the shown order.
        qsizetype last = -1;
        for (int r = 0; r < w.model()->rowCount(); ++r) {
            const QString customer = w.model()->text(r, SaleColCustomer);
            QCOMPARE(all.count(customer), 1);
            const qsizetype at = all.indexOf(customer);
            QVERIFY2(at > last, qPrintable(customer));
            last = at;
        }
        // The totals after the last row, as the window shows them.
        const QString quantity = child<QLabel>(&w, "总数量")->text();
        const QString amount = child<QLabel>(&w, "现有产品总余额")->text();
        QVERIFY(!quantity.isEmpty());
        for (const QString &total : {quantity, amount, QStringLiteral("共 100 条记录")}) {
            QVERIFY2(pages.last().contains(total), qPrintable(total));
            QVERIFY(all.indexOf(total) > last);
        }
    }

    // A closed preview prints nothing.
    void closedPreviewPrintsNothing()
    {
        SalesListWindow w(nullptr);
        click(&w, "打印列表");
        QCOMPARE(dlg->shown.last().kind, QStringLiteral("preview"));
        QCOMPARE(QDir(home->path()).entryList({QStringLiteral("*.pdf")}), QStringList());
    }
};

QTEST_MAIN(TestListPrint)
#include "tst_listprint.moc"
