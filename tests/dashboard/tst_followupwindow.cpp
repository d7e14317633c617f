// The follow-up list: the sales of a range of use-until dates with their
// buyers' phones, checked against the book read straight through SQLite, a
// buyer missing from the register included; its openers, the buyer opened
// from a row, the export and the print.
#include "app/MainWindow.h"
#include "dashboard/DashboardLinks.h"
#include "dashboard/FollowUpWindow.h"
#include "listtools/ReportModel.h"
#include "platform/DataDirectory.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHome.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>

using namespace moquan;
using namespace moquan::testing;

namespace {

// Reads every row of the window's report model as cell text, in the order shown, so the whole list
// can be compared at once with directRows.
QList<QStringList> shownRows(FollowUpWindow *w)
{
    QList<QStringList> rows;
    const ReportModel *m = w->view()->reportModel();
    for (int r = 0; r < m->rowCount(); ++r)
        rows << m->rowCells(r);
    return rows;
}

// The same rows read from the database file by a connection of its own,
// the phone found by another form of the question.
QList<QStringList> directRows(const QString &from, const QString &to)
{
    QList<QStringList> rows;
    sqlite3 *db = nullptr;
    // The connection is read-only and separate from the application's own. On failure it returns
    // one marker row, so a comparison fails where an empty result might have matched.
    if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return {{"cannot open"}};
    }
    // Each subquery takes the lowest-id customer of that name, so 王芳's first entry wins over
    // '旧号码'. ifnull turns a buyer missing from 顾客, such as 赵敏, into an empty phone and QQ. Both
    // ends of the range are inclusive, and ties on the date fall back to ID order.
    const char *sql =
        "select 预期用至, 购买顾客, "
        "ifnull((select 联系电话 from 顾客 where 姓名 = s.购买顾客 order by id limit 1), ''), "
        "ifnull((select QQ from 顾客 where 姓名 = s.购买顾客 order by id limit 1), ''), "
        "购买产品, 数量 from 销售 s where 预期用至 >= ?1 and 预期用至 <= ?2 order by 预期用至, ID";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const QByteArray f = from.toUtf8(), t = to.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bound bytes at once.
    sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.constData(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        // The six columns are date, buyer, phone, QQ, product and quantity. The integer quantity
        // is read back as text, so 1 becomes "1", as the window shows it.
        for (int c = 0; c < 6; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)));
        rows << row;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

} // namespace

class TestFollowUpWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home;
    std::unique_ptr<MainWindow> main;
    ScriptedDialogs *dlg = nullptr;
    QDate today;
    // Gives the date text of today shifted by offset days; for example, day(-10) is ten days back.
    QString day(int offset) const { return dateText(today.addDays(offset)); }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<TestHome>();
        dlg = ScriptedDialogs::installNew();
        main = std::make_unique<MainWindow>();
        QVERIFY(database().isOpen());
        // Today is read once, so every day() in one test agrees, even across midnight.
        today = QDate::currentDate();
        // 王芳 is registered twice (the first entry counts), 赵敏 not at all.
        EXEC("insert into 顾客 (姓名, 联系电话, QQ) values ('王芳', '13800000001', '12345'), "
             "('李娜', '13900000002', ''), ('王芳', '旧号码', '999')");
        // The sales sit at offsets 3, 0, -10, 10, 11 and -11. The default range of -10 to 10 takes
        // four of them. The sales at 11 and -11 fall just outside, which tests both bounds.
        EXEC("insert into 销售 (购买顾客, 购买产品, 数量, 预期用至) values "
             "('王芳', '雪花膏', 2, ?), ('赵敏', '口红', 1, ?), ('李娜', '面霜', 3, ?), "
             "('李娜', '眼霜', 1, ?), ('王芳', '洗面奶', 5, ?), ('赵敏', '香水', 1, ?)",
             {day(3), day(0), day(-10), day(10), day(11), day(-11)});
    }
    void cleanup()
    {
        // Clears the hooks a test installed, so they do not reach the next test. The window goes
        // before the database closes, and the home goes last.
        dashboardLinks() = {};
        main.reset();
        database().close();
        home.reset();
    }

    void rowsAreTheBooksRows()
    {
        // Opened from the 经销 menu, at ten days either side of today.
        auto driver = whenOpen<FollowUpWindow>([&](FollowUpWindow *w) {
            auto *from = child<QDateEdit>(w, "开始日期");
            auto *to = child<QDateEdit>(w, "结束日期");
            QCOMPARE(dateText(from->date()), day(-10));
            QCOMPARE(dateText(to->date()), day(10));
            const QList<QStringList> expected = directRows(day(-10), day(10));
            // Four rows: offsets 3, 0, -10 and 10.
            QCOMPARE(expected.size(), 4);
            QCOMPARE(shownRows(w), expected);
            // The unregistered buyer is listed, without a phone, and stands
            // out as the one to call today.
            const int zhao = column(w->view(), 1).indexOf("赵敏");
            QVERIFY(zhao >= 0);
            QCOMPARE(shownRows(w)[zhao], QStringList({day(0), "赵敏", "", "", "口红", "1"}));
            QVERIFY(w->view()->reportModel()->rowBackground(zhao).isValid());
            QCOMPARE(w->view()->currentRow(), zhao);

            // A chosen range lists its own sales.
            to->setDate(today.addDays(30));
            from->setDate(today.addDays(1));
            // From 1 to 30 takes offsets 3, 10 and 11, which gives 王芳, 李娜 and 王芳 in date order.
            QCOMPARE(shownRows(w), directRows(day(1), day(30)));
            QCOMPARE(column(w->view(), 1), QStringList({"王芳", "李娜", "王芳"}));
            // The row at offset 3 shows 王芳's first-registered phone and QQ, not '旧号码'.
            QCOMPARE(shownRows(w)[0].mid(2, 2), QStringList({"13800000001", "12345"}));
        });
        // whenOpen runs its checks when the menu action opens the window; driver.ran() confirms
        // that they ran.
        child<QAction>(main->menu("经销(&V)"), "联系提醒(&L)")->trigger();
        QVERIFY(driver.ran());
    }

    void failedReadIsSaid()
    {
        // With 顾客 renamed, the window's read fails, and the window must report this instead of
        // showing an empty list.
        EXEC("alter table 顾客 rename to 顾客旧");
        FollowUpWindow w;
        QCOMPARE(w.view()->reportModel()->rowCount(), 0);
        QVERIFY(child<QLabel>(&w, "条数")->text().contains("无法读取"));
    }

    void rowOpensItsBuyer()
    {
        QString opened;
        // Captures the name that would have been opened, in place of opening a customer window.
        dashboardLinks().openCustomer = [&](QWidget *, const QString &name) { opened = name; };
        // Opened by the button beside the dashboard's due list.
        auto driver = whenOpen<FollowUpWindow>([&](FollowUpWindow *w) {
            const int row = column(w->view(), 1).indexOf("李娜");
            w->view()->setCurrentRow(row);
            // A double-click on 李娜's row must pass her name to openCustomer.
            emit w->view()->rowDoubleClicked(row, 0);
        });
        click(main.get(), "联系提醒");
        QVERIFY(driver.ran());
        QCOMPARE(opened, QString("李娜"));
    }

    void exportsAndPrintsTheShownRows()
    {
        QVERIFY2(QFile::exists("/usr/bin/pdftotext"), "pdftotext is needed (poppler-utils)");
        QTemporaryDir dir;
        FollowUpWindow w;
        w.show();

        // The scripted save dialog answers with a name that has no extension, and the export adds
        // .xls.
        dlg->answerFile(dir.filePath("提醒"));
        click(&w, "导出Excel");
        const QString xls = dir.filePath("提醒.xls");
        QVERIFY(QFile::exists(xls));
        QProcess py;
        // xlrd prints the sheet name, then each row joined by '|', one per line.
        py.start("/usr/bin/python3",
                 {"-c",
                  "import sys, xlrd; s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0); "
                  "print(s.name); [print('|'.join(s.row_values(r))) for r in range(s.nrows)]",
                  xls});
        QVERIFY(py.waitForFinished(20000));
        const QStringList lines =
            QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
        QCOMPARE(lines.value(0), QString("联系提醒"));
        QCOMPARE(lines.value(1), QString("预期用至|顾客姓名|联系电话|QQ|产品名称|数量"));
        // The header plus the four rows of the default range.
        QCOMPARE(lines.size(), 2 + 4);
        QVERIFY(lines.contains(QStringList({day(0), "赵敏", "", "", "口红", "1"}).join('|')));

        const QString pdf = dir.filePath("提醒.pdf");
        // The print preview is answered by writing a PDF, and pdftotext -layout then extracts its
        // text for the checks.
        dlg->answerPreviewToPdf(pdf);
        click(&w, "打印");
        QProcess p;
        p.start("/usr/bin/pdftotext", {"-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains("联系提醒") && text.contains("13800000001") && text.contains("赵敏"),
                 qPrintable(text));
    }
};

QTEST_MAIN(TestFollowUpWindow)
#include "tst_followupwindow.moc"
