// Excel export from the product, purchase, sales and customer windows: each
// window in each of its views read back with python3-xlrd
// (tests/listtools/xls_check.py) against the rows the window lists; the
// second worksheet of a long export; the ".xls" rule, the question before a
// file is replaced, a product name with a quote, an unwritable target and a
// cancelled export, none of which may leave a partial or changed file.
#include "catalog/ProductListWindow.h"
#include "customers/CustomerListWindow.h"
#include "listtools/ExportDialog.h"
#include "listtools/ListExport.h"
#include "listtools/ReportModel.h"
#include "stock/ListFilterWindow.h"
#include "stock/PurchaseListWindow.h"
#include "stock/PurchaseStore.h"
#include "stock/SaleStore.h"
#include "stock/SalesListWindow.h"
#include "store/Schema.h"
#include "support/Drive.h"
#include "support/ScriptedDialogs.h"
#include "support/Seed.h"
#include "support/Sql.h"
#include "support/TestHome.h"
#include "support/Unwritable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace moquan;
using namespace moquan::testing;

namespace {

// A product name holding apostrophes and Chinese text; products B and D are seeded under it, so
// the product view and the export must carry it through unchanged.
const QString kQuoted = QStringLiteral("O'Neil's 洁面乳");

// One worksheet as decoded from the JSON of xls_check.py. rows[0] is the header row, so data rows
// start at index 1. In each cell array, index 0 is the xlrd cell type (2 is a number, 0 an empty
// cell) and index 1 is the value.
struct Sheet {
    QString name;
    QList<QJsonArray> rows; // cells as xls_check.py gives them: [ctype, value, format]

    // Searches the header row for the cell whose value text equals `header`. Returns -1 when no
    // cell matches or the sheet has no rows, because rows.value(0) then gives an empty array.
    int column(const QString &header) const
    {
        for (int c = 0; c < rows.value(0).size(); ++c)
            if (rows[0][c].toArray()[1].toString() == header)
                return c;
        return -1;
    }
    // The value texts of the header row, in column order; an empty list for a sheet without rows.
    QStringList header() const
    {
        QStringList out;
        for (const QJsonValue &v : rows.value(0))
            out << v.toArray()[1].toString();
        return out;
    }
    // `row` counts the header as 0, so cell(1, …) is the first data row.
    QJsonArray cell(int row, const QString &header) const
    {
        return rows.value(row).at(column(header)).toArray();
    }
    // A column's values below the header, numbers as whole numbers.
    QStringList values(const QString &header) const
    {
        QStringList out;
        const int c = column(header);
        for (int r = 1; r < rows.size(); ++r) {
            const QJsonValue v = rows[r].at(c).toArray()[1];
            out << (v.isDouble() ? QString::number(qint64(v.toDouble())) : v.toString());
        }
        return out;
    }
};

// The worksheets of a workbook as python3-xlrd reads them; a problem either
// reader saw fails the test.
QList<Sheet> readWorkbook(const QString &path)
{
    // The script is found under the source root named by MOQUAN_TEST_SOURCE; if that variable is
    // empty, python3 gets a path it cannot open and the test fails below.
    const QString script = qEnvironmentVariable("MOQUAN_TEST_SOURCE")
        + QStringLiteral("/tests/listtools/xls_check.py");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {script, path});
    // Waits up to five minutes, which leaves room for the 70 000-row workbook. On a timeout, a
    // nonzero exit or any reported problem, it records the failure and returns no sheets, so the
    // caller's sheet-count check fails as well.
    if (!p.waitForFinished(300'000) || p.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("xls_check.py failed: ")
                                + QString::fromUtf8(p.readAllStandardError())),
                     __FILE__, __LINE__);
        return {};
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonArray problems = o.value(QLatin1String("problems")).toArray();
    if (!problems.isEmpty()) {
        QTest::qFail(qPrintable(QJsonDocument(problems).toJson()), __FILE__, __LINE__);
        return {};
    }
    QList<Sheet> sheets;
    // Each sheet object carries a "name" and a "cells" array of rows, and each row is an array of
    // cell arrays.
    for (const QJsonValue &s : o.value(QLatin1String("sheets")).toArray()) {
        Sheet sheet;
        sheet.name = s[QLatin1String("name")].toString();
        for (const QJsonValue &row : s[QLatin1String("cells")].toArray())
            sheet.rows << row.toArray();
        sheets << sheet;
    }
    return sheets;
}

// The hidden value of each row in the model's current order; these are compared with the ID column
// of a workbook to check both content and order.
QStringList windowValues(ReportModel *m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << QString::number(m->value(r));
    return out;
}

// A sorted copy, for lists whose export order is not the window's order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Shows a month through the window's 年 and 月 boxes, as the user picks them.
void chooseMonth(QWidget *w, int year, int month)
{
    auto *y = child<QComboBox>(w, "年");
    auto *m = child<QComboBox>(w, "月");
    QVERIFY(y && m);
    y->setCurrentText(QString::number(year));
    m->setCurrentText(QString::number(month));
    // Setting currentText programmatically does not emit QComboBox::activated, which fires only on
    // user interaction, so the signal is emitted by hand to make the window reload the month.
    Q_EMIT m->activated(m->currentIndex());
}

// Shows a date range or one product through 查找 and the list filter.
void chooseFilter(QWidget *w, const QDate &from, const QDate &to, const QString &product)
{
    // The handler is registered before the click so it is already waiting when 查找 opens the filter
    // window. An empty product selects the date mode and `from`/`to` are used; otherwise the dates
    // are ignored and the name mode is used.
    auto find = whenOpen<ListFilterWindow>([&](ListFilterWindow *f) {
        if (product.isEmpty()) {
            child<QCheckBox>(f, "按日期")->click();
            child<QDateEdit>(f, "日期框1")->setDate(from);
            child<QDateEdit>(f, "日期框2")->setDate(to);
        } else {
            child<QCheckBox>(f, "按名称")->click();
            child<QComboBox>(f, "购买产品")->setEditText(product);
        }
        click(f, "确定");
    });
    click(w, "查找");
    QVERIFY(find.ran());
}

// A file that cannot be opened reads as an empty array; tests compare against "old", so a missing
// file fails those checks.
QByteArray fileBytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test gets a fresh DatabaseHome, scripted dialogs and output folder from init(), and
// cleanup() drops the home. Dialog answers must be queued on `dlg` before the click that opens the
// dialog.
class TestListExport : public QObject {
    Q_OBJECT
    std::unique_ptr<DatabaseHome> home;
    ScriptedDialogs *dlg = nullptr;
    QString out; // a folder for the workbooks

    // Exports through the window's button (or its menu item) into `name`.
    QString exportWindow(QWidget *w, const QString &name, const char *menuItem = nullptr)
    {
        // The file name is queued before the export is triggered so that the save dialog receives
        // it. The return value passes the path through xlsFileName, so a name chosen without an
        // extension (列表, 产品, 销售) is read back under the name the export wrote.
        const QString path = out + QLatin1Char('/') + name;
        dlg->answerFile(path);
        if (menuItem) {
            QAction *a = child<QAction>(w, menuItem);
            // A missing action records a failure and returns an empty path, and reading that path
            // then fails too.
            if (!a) {
                QTest::qFail("no menu item", __FILE__, __LINE__);
                return {};
            }
            a->trigger();
        } else {
            click(w, "导出到Excel");
        }
        return xlsFileName(path);
    }

private Q_SLOTS:
    // Stops the whole run early when the reader the tests depend on is absent.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")),
                 "/usr/bin/python3 with python3-xlrd is needed (scripts/install-deps.sh)");
    }

    void init()
    {
        home = std::make_unique<DatabaseHome>();
        QVERIFY(home->opened());
        dlg = ScriptedDialogs::installNew();
        out = home->file(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        CHECKED(addBrands({"安利", "玫琳凯"}));
        CHECKED(addCategory("安利", "护肤"));
        CHECKED(addCategory("玫琳凯", "彩妆"));
        ProductFields f = productFields("雅姿洁面乳", "安利", "护肤");
        // Only this product has a picture. The product export expects the placeholder text in the
        // first data row and an empty cell in the second.
        f.picture = imageBytes();
        CHECKED(addProduct(f));
        CHECKED(addProduct(productFields(kQuoted, "安利", "护肤")));
        CHECKED(addProduct(productFields("唇膏", "玫琳凯", "彩妆")));
        // Purchases and sales A..E; B and D of the product with the quote.
        const struct {
            const char *label;
            const char *product;
            const char *date;
        } rows[] = {
            {"A", "雅姿洁面乳", "2011-02-28"}, {"B", "O'Neil's 洁面乳", "2011-03-01"},
            {"C", "雅姿洁面乳", "2011-03-15"}, {"D", "O'Neil's 洁面乳", "2011-03-31"},
            {"E", "雅姿洁面乳", "2011-04-01"},
        };
        // The dates straddle March 2011: 02-28 and 04-01 fall outside the month view, which keeps
        // B, C and D. The range 03-15..04-01 includes both ends and keeps C, D and E.
        for (const auto &r : rows) {
            // The label goes into 备注 for purchases and 购买顾客 for sales; those columns identify the
            // rows in the workbook. Every row has price 99.5 and quantity 2, and 流水号 is left NULL.
            EXEC(QStringLiteral("insert into 进货 (产品名称,进货日期,产品定价,本次进货,备注) "
                                "values (?,?,99.5,2,?)"),
                 {QString::fromUtf8(r.product), QString::fromUtf8(r.date),
                  QString::fromUtf8(r.label)});
            EXEC(QStringLiteral("insert into 销售 (购买顾客,购买产品,购买日期,产品定价,数量) "
                                "values (?,?,?,99.5,2)"),
                 {QString::fromUtf8(r.label), QString::fromUtf8(r.product),
                  QString::fromUtf8(r.date)});
        }
        // 李四 has a NULL phone, which the customer export must write as an empty cell in data row
        // 2.
        EXEC(QStringLiteral(
            "insert into 顾客 (姓名,性别,联系电话) values ('张三','男','123'),('李四','女',NULL)"));
    }

    void cleanup() { home.reset(); }

    // Every view of the purchase and sales lists: the workbook holds the rows
    // the window lists, in its order, every column of the table.
    void purchaseAndSalesViews_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("labels");
        for (const char *w : {"进货", "销售"}) {
            QTest::addRow("%s 全部", w) << w << "all" << QStringList{"E", "D", "C", "B", "A"};
            QTest::addRow("%s 月份", w) << w << "month" << QStringList{"D", "C", "B"};
            QTest::addRow("%s 日期", w) << w << "range" << QStringList{"E", "D", "C"};
            QTest::addRow("%s 产品", w) << w << "product" << QStringList{"D", "B"};
        }
    }
    void purchaseAndSalesViews()
    {
        QFETCH(QString, window);
        QFETCH(QString, view);
        QFETCH(QStringList, labels);
        const bool sales = window == "销售";
        // Either window is owned through its FramedWindow base; the model pointer is taken before
        // ownership passes to `w`.
        std::unique_ptr<FramedWindow> w;
        ReportModel *model = nullptr;
        if (sales) {
            auto *s = new SalesListWindow(nullptr);
            model = s->model();
            w.reset(s);
        } else {
            auto *p = new PurchaseListWindow(nullptr);
            model = p->model();
            w.reset(p);
        }
        w->show();
        if (view == "all")
            child<QCheckBox>(w.get(), "显示全部")->click();
        else if (view == "month")
            CHECKED(chooseMonth(w.get(), 2011, 3));
        else if (view == "range")
            CHECKED(chooseFilter(w.get(), QDate(2011, 3, 15), QDate(2011, 4, 1), {}));
        else
            CHECKED(chooseFilter(w.get(), {}, {}, kQuoted));
        // Checks that the window shows the expected view before exporting, so the workbook is
        // compared against a known set of rows.
        QCOMPARE(model->rowCount(), labels.size());

        // The button in two views, the menu item "导出" in the others.
        const QString path = exportWindow(w.get(), QStringLiteral("列表"),
                                          view == "all" || view == "range" ? nullptr : "导出");
        QCOMPARE(dlg->shown.first().kind, QStringLiteral("save"));
        QCOMPARE(dlg->shown.first().title, QStringLiteral("请请输入文件名："));
        // No message box appeared, which means there was neither a replace question nor a failure.
        QVERIFY(dlg->messages().isEmpty());
        const QList<Sheet> sheets = readWorkbook(path);
        QCOMPARE(sheets.size(), 1);
        const Sheet &s = sheets.first();
        const QString table = sales ? QStringLiteral("销售") : QStringLiteral("进货");
        QCOMPARE(s.name, sales ? QStringLiteral("销售列表") : QStringLiteral("进货列表"));
        // The header lists every column of the table, not only the columns the window shows.
        QCOMPARE(s.header(), tableColumns(table));
        QCOMPARE(s.values(tableColumns(table).first()), windowValues(model));
        QCOMPARE(s.values(sales ? QStringLiteral("购买顾客") : QStringLiteral("备注")), labels);
        // Amounts are numbers; a NULL is an empty cell, not an empty text.
        QCOMPARE(s.cell(1, QStringLiteral("产品定价"))[0].toInt(), 2);
        QCOMPARE(s.cell(1, QStringLiteral("产品定价"))[1].toDouble(), 99.5);
        QCOMPARE(s.cell(1, QStringLiteral("流水号"))[0].toInt(), 0);
    }

    // The product and customer lists export every record, whatever the list
    // shows; the picture as the writer writes it.
    void productAndCustomerLists()
    {
        {
            ProductListWindow w;
            w.show();
            auto *tree = child<QTreeWidget>(&w, "类型列表");
            // Selecting the 彩妆 category narrows the window to one product (唇膏), while the workbook
            // must still list all three.
            const QList<QTreeWidgetItem *> found = tree->findItems("彩妆", Qt::MatchRecursive);
            QCOMPARE(found.size(), 1);
            tree->setCurrentItem(found.first());
            QCOMPARE(w.model()->rowCount(), 1);
            const QList<Sheet> sheets = readWorkbook(exportWindow(&w, "产品", "导出列表"));
            QCOMPARE(sheets.size(), 1);
            QCOMPARE(sheets[0].name, QStringLiteral("产品列表"));
            QCOMPARE(sheets[0].header(), tableColumns("产品"));
            QCOMPARE(sorted(sheets[0].values("产品名称")), sorted({"雅姿洁面乳", kQuoted, "唇膏"}));
            QCOMPARE(sheets[0].values("产品图片").first(),
                     QStringLiteral("[图片 %1 字节]").arg(imageBytes().size()));
            QCOMPARE(sheets[0].cell(2, "产品图片")[0].toInt(), 0);
        }
        {
            CustomerListWindow w;
            w.show();
            // The name already ends in .xls, so it is kept as is, and the export goes through the
            // button.
            const QList<Sheet> sheets = readWorkbook(exportWindow(&w, "顾客.xls"));
            QCOMPARE(sheets.size(), 1);
            QCOMPARE(sheets[0].name, QStringLiteral("用户列表"));
            QCOMPARE(sheets[0].header(), tableColumns("顾客"));
            QCOMPARE(sorted(sheets[0].values("id")), sorted(windowValues(w.model())));
            QCOMPARE(sheets[0].values("姓名"), QStringList({"张三", "李四"}));
            QCOMPARE(sheets[0].cell(2, "联系电话")[0].toInt(), 0);
        }
    }

    // 70 000 sales: the rows past the first sheet's 65 535 go on to
    // "销售列表2", again under the header row.
    void longExportGoesOnToASecondSheet()
    {
        EXEC(QStringLiteral("delete from 销售"));
        // 70 000 sales; the date moves on by one day every 20 rows, and the quantity equals i.
        EXEC(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i < 70000) "
            "insert into 销售 (购买顾客,购买产品,购买日期,产品定价,数量) "
            "select '顾客'||i, '雅姿洁面乳', date('2000-01-01', '+'||(i/20)||' days'), 10, i from "
            "n"));
        SalesListWindow w(nullptr);
        child<QCheckBox>(&w, "显示全部")->click();
        QCOMPARE(w.model()->rowCount(), 70000);
        const QList<Sheet> sheets = readWorkbook(exportWindow(&w, "销售"));
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(sheets[0].name, QStringLiteral("销售列表"));
        QCOMPARE(sheets[1].name, QStringLiteral("销售列表2"));
        // 65 536 rows is the per-sheet limit of the xls format: header plus 65 535 data rows. The
        // second sheet holds header plus 70 000 − 65 535 = 4 465 rows, 4 466 in all.
        QCOMPARE(sheets[0].rows.size(), 65536);
        QCOMPARE(sheets[1].rows.size(), 70000 - 65535 + 1);
        QCOMPARE(sheets[1].header(), tableColumns("销售"));
        // Joining the two sheets' IDs must reproduce the window's order exactly, with no row lost
        // or repeated at the break.
        QCOMPARE(sheets[0].values("ID") + sheets[1].values("ID"), windowValues(w.model()));
    }

    void xlsAddedOnlyWhenMissing_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The extension check ignores case (.XLS is kept), and any other extension gets .xls
        // appended (.xlsx → .xlsx.xls).
        QTest::newRow("no extension") << "名单"
                                      << "名单.xls";
        QTest::newRow(".xls") << "名单.xls"
                              << "名单.xls";
        QTest::newRow(".XLS") << "名单.XLS"
                              << "名单.XLS";
        QTest::newRow("another") << "名单.xlsx"
                                 << "名单.xlsx.xls";
    }
    void xlsAddedOnlyWhenMissing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        CustomerListWindow w;
        exportWindow(&w, chosen);
        // Exactly one file in the folder: the workbook under the expected name, and no temporary
        // file beside it.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{written});
    }

    // An existing file is replaced only after the user said so.
    void replacingIsAskedFirst()
    {
        const QString path = out + QStringLiteral("/名单.xls");
        CHECKED(writeFile(path, "old"));
        CustomerListWindow w;
        // The name is chosen without an extension, so the existing file is found only once .xls
        // has been added; the question therefore names 名单.xls.
        dlg->answerFile(out + QStringLiteral("/名单"));
        dlg->answer(DialogAnswer::Cancel);
        click(&w, "导出到Excel");
        QCOMPARE(dlg->lastMessage(), QStringLiteral("文件“名单.xls”已经存在，要替换它吗？"));
        QCOMPARE(fileBytesOf(path), QByteArray("old"));

        dlg->answerFile(path);
        dlg->answer(DialogAnswer::Ok);
        click(&w, "导出到Excel");
        // Two messages in all, the replace question of each attempt, so the successful export adds
        // no further message.
        QCOMPARE(dlg->messages().size(), 2);
        QCOMPARE(readWorkbook(path).value(0).values("姓名"), QStringList({"张三", "李四"}));
    }

    // A folder or a file that may not be written: the failure is said with
    // its reason, and the file that was there stays as it was.
    void unwritableTarget_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder") << true << "没有写入权限";
        QTest::newRow("read-only file") << false << "文件是只读的";
    }
    void unwritableTarget()
    {
        QFETCH(bool, folder);
        QFETCH(QString, reason);
        const QString path = out + QStringLiteral("/名单.xls");
        CHECKED(writeFile(path, "old"));
        // Locks either the folder or the file. If the file system does not honour it, the test is
        // skipped rather than passed.
        Unwritable locked(folder ? out : path);
        if (!locked.ok())
            QSKIP("this file system cannot make a file read-only here");
        CustomerListWindow w;
        dlg->answerFile(path);
        // Ok answers the replace question, so the export actually attempts the write.
        dlg->answer(DialogAnswer::Ok);
        click(&w, "导出到Excel");
        QCOMPARE(dlg->lastTitle(), QStringLiteral("失败"));
        QCOMPARE(dlg->lastMessage(),
                 QStringLiteral("导出失败\n无法写入文件“%1”：%2").arg(path, reason));
        QCOMPARE(fileBytesOf(path), QByteArray("old"));
        // Besides the old contents staying intact, no other file may be left behind in the folder.
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"名单.xls"});
    }

    // A cancelled export writes nothing: no new file, an old one unchanged.
    void cancelledExportLeavesNothing()
    {
        // 3 000 sales are added to the five from init(), so the exporter reports a total of 3 005.
        EXEC(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i < 3000) "
            "insert into 销售 (购买顾客,购买产品,购买日期,数量) "
            "select '顾客'||i, '雅姿洁面乳', '2011-05-01', i from n"));
        ListFilter all;
        all.kind = ListFilter::Kind::All;
        const QString fresh = out + QStringLiteral("/new.xls");
        const QString old = out + QStringLiteral("/old.xls");
        CHECKED(writeFile(old, "old"));
        // Both a new file and an existing one are tried; the callback allows two progress calls
        // and returns false on the third, which cancels the export.
        for (const QString &path : {fresh, old}) {
            int calls = 0;
            qint64 total = 0;
            ListExporter exporter;
            const ExportResult r = exporter.exportTo(salesExport(all), path, [&](qint64, qint64 t) {
                total = t;
                return ++calls < 3;
            });
            QCOMPARE(r, ExportResult::Cancelled);
            QCOMPARE(total, 3005);
            // A cancel is not a failure, so no problem text is set.
            QVERIFY(exporter.problem().isEmpty());
        }
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"old.xls"});
        QCOMPARE(fileBytesOf(old), QByteArray("old"));
    }

    // Records that cannot be read make no workbook, empty or short: the
    // export fails with the reason, counted first or not, and any file that
    // was there stays as it was.
    void aLockedBookIsNoEmptyWorkbook_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("counted");
        for (const char *t : {"进货", "销售"}) {
            QTest::addRow("%s, counted", t) << t << true;
            QTest::addRow("%s, not counted", t) << t << false;
        }
    }
    void aLockedBookIsNoEmptyWorkbook()
    {
        QFETCH(QString, table);
        QFETCH(bool, counted);
        ListFilter all;
        all.kind = ListFilter::Kind::All;
        // The exporter is driven directly with the query that covers every record of the table.
        const ExportQuery query = table == "进货" ? purchaseExport(all) : salesExport(all);
        const QString old = out + QStringLiteral("/old.xls");
        CHECKED(writeFile(old, "old"));
        // Holds the database so that reading records fails as busy; isHeld() ensures the test
        // really runs against a held lock.
        LockedBook lock;
        QVERIFY(lock.isHeld());
        ListExporter exporter;
        const ExportProgress progress = [](qint64, qint64) { return true; };
        // A callback that always continues, or a null ExportProgress; both must end in Failed.
        QCOMPARE(exporter.exportTo(query, old, counted ? progress : ExportProgress()),
                 ExportResult::Failed);
        QCOMPARE(exporter.problem(), "读取记录失败：" + failureText(DbFailure::Busy));
        QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{"old.xls"});
        QCOMPARE(fileBytesOf(old), QByteArray("old"));
    }
};

// QTEST_MAIN creates a full QApplication, which the shown list windows need.
QTEST_MAIN(TestListExport)
#include "tst_listexport.moc"
