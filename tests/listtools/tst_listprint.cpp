// Printing a list: the sales list of sixty sales, sorted by quantity,
// printed through the print preview seam to a PDF file and read back with
// pdftotext: three A4 pages, the title and the column headers on every page,
// every row once and in the shown order with its dates and amounts whole
// beside long names, the totals after the last row, the page numbers; a list
// too wide for portrait in landscape; a stopped print ends where it was
// stopped; a closed preview prints nothing.
#include "listtools/ListPrinter.h"
#include "listtools/ReportModel.h"
#include "stock/SaleStore.h"
#include "stock/SalesListWindow.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Sql.h"
#include "support/TestHome.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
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

// The pages of a PDF file as pdftotext lays them out.
QStringList pdfPages(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .split(QLatin1Char('\f'), Qt::SkipEmptyParts)
        .filter(QRegularExpression(QStringLiteral("\\S")));
}

// The printed line that holds a row's key text; empty when there is none.
QString lineWith(const QString &text, const QString &key)
{
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.contains(key))
            return line;
    return QString();
}

// Every date, count and amount of each row is printed whole on that row's
// line (found by its key column), the header of each such column too.
void checkFiguresWhole(const QString &all, const ReportModel *m, int keyColumn,
                       const QList<int> &figureColumns)
{
    for (const int c : figureColumns)
        QVERIFY2(all.contains(m->headerText(c)), qPrintable(m->headerText(c)));
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString line = lineWith(all, m->text(r, keyColumn));
        QVERIFY2(!line.isEmpty(), qPrintable(m->text(r, keyColumn)));
        QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const int c : figureColumns) {
            const QString t = m->text(r, c);
            QVERIFY2(parts.contains(t), qPrintable(t + QStringLiteral(" not whole in: ") + line));
            parts.removeOne(t);
        }
    }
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
        // 顾客001..顾客060, quantity 1..60 in reverse of their dates, five-
        // and six-digit amounts with cents, beside a long product name and a
        // long remark that do not fit a page together with them.
        EXEC(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i < 60) "
            "insert into 销售 (购买顾客,购买产品,购买日期,产品定价,数量,客户意见) "
            "select '顾客'||substr('00'||i, -3), '雅姿修护精华乳液滋润型礼盒装特惠套餐', "
            "date('2011-01-01', '+'||i||' days'), 19502 + i, 61-i, "
            "'用了两个月皮肤明显细腻了很多，下次还会再买，推荐给朋友' from n"));
    }
    void cleanup() { home.reset(); }

    void threePagesAsShown()
    {
        SalesListWindow w(nullptr);
        child<QCheckBox>(&w, "显示全部")->click();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Sorted by quantity, descending: 顾客001 (60) first.
        emit w.view()->horizontalHeader()->sectionClicked(SaleColQuantity);
        QCOMPARE(w.model()->text(0, SaleColCustomer), QStringLiteral("顾客001"));

        const QString pdf = home->file(QStringLiteral("list.pdf"));
        dlg->answerPreviewToPdf(pdf);
        click(&w, "打印列表");
        QCOMPARE(dlg->shown.last().kind, QStringLiteral("preview"));
        QCOMPARE(dlg->shown.last().text, QStringLiteral("A4 landscape"));

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
        const QStringList pages = pdfPages(pdf);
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
        // Dates, counts and amounts whole; the long names are what is cut.
        CHECKED(checkFiguresWhole(all, w.model(), SaleColCustomer,
                                  {SaleColDate, SaleColPrice, SaleColNet, SaleColQuantity,
                                   SaleColAmount, SaleColNetAmount}));
        QVERIFY(!all.contains(QStringLiteral("推荐给朋友")));
        QVERIFY(all.contains(QStringLiteral("…")));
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
        for (const QString &total : {quantity, amount, QStringLiteral("共 60 条记录")}) {
            QVERIFY2(pages.last().contains(total), qPrintable(total));
            QVERIFY(all.indexOf(total) > last);
        }
    }

    // Twelve columns of amounts and dates do not fit across a portrait page:
    // the list is printed in landscape, every figure whole.
    void wideListInLandscape()
    {
        ReportModel m;
        QList<ReportColumn> columns{ReportColumn(QStringLiteral("名称"))};
        for (int c = 1; c < 12; ++c)
            columns << ReportColumn(c % 4 == 0 ? QStringLiteral("日期%1").arg(c)
                                               : QStringLiteral("金额%1").arg(c));
        m.setColumns(columns);
        QList<int> figures;
        for (int c = 1; c < 12; ++c)
            figures << c;
        for (int r = 0; r < 60; ++r) {
            QStringList cells{QStringLiteral("名称%1").arg(r, 2, 10, QLatin1Char('0'))};
            for (int c = 1; c < 12; ++c)
                cells
                    << (c % 4 == 0
                            ? QStringLiteral("2026-12-%1").arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                            : QStringLiteral("￥%1.85").arg(1000000 + r * 7919 * c));
            m.addRow(cells, r);
        }
        PrintedList list;
        list.title = QStringLiteral("测试列表");
        list.model = &m;
        for (int c = 0; c < 12; ++c)
            list.columns << c;
        QVERIFY(needsLandscape(list, *samplePrintedList(list)));

        const QString pdf = home->file(QStringLiteral("wide.pdf"));
        dlg->answerPreviewToPdf(pdf);
        QVERIFY(previewList(nullptr, list));
        QCOMPARE(dlg->shown.last().text, QStringLiteral("A4 landscape"));
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QStringLiteral("842 x 595 pts")), qPrintable(info));
        CHECKED(checkFiguresWhole(pdfPages(pdf).join(QLatin1Char('\f')), &m, 0, figures));
    }

    // The progress is told each page; stopping it ends the print there.
    void stoppedPrintEndsThere()
    {
        SalesListWindow w(nullptr);
        child<QCheckBox>(&w, "显示全部")->click();
        const PrintedList list = printedList(w.view(), QStringLiteral("销售列表"), QString(), {});
        const QString pdf = home->file(QStringLiteral("stopped.pdf"));
        QList<QPair<int, int>> told;
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            const int painted = paintList(list, &writer, [&told](int done, int pages) {
                told << qMakePair(done, pages);
                return done < 1;
            });
            QCOMPARE(painted, 1);
        }
        QCOMPARE(told.size(), 2);
        QCOMPARE(told[0].first, 0);
        QCOMPARE(told[1].first, 1);
        QVERIFY(told[1].second > 1);
        QVERIFY2(run(QStringLiteral("pdfinfo"), {pdf})
                     .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))),
                 qPrintable(pdf));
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
