// moquan_bench: times the operations that carry performance goals against
// their floor, the least the same work could cost on this machine, measured
// side by side in the same run.  An absolute time says little on a shared
// machine; the ratio holds.  See bench/README.md.
//
//   moquan_bench [--factor F] [--runs N] [--only TEXT] [--keep DIR]
//                [--idle [--idle-seconds S]] [--growth] [--shared]
//
// The data is a seller's ten years made by the data generator at the given
// factor (1 for the goals) in a temporary data directory.  --shared also
// copies it into a shared book on a throw-away PostgreSQL server and times
// the lists and the dashboard there, and the desks' actions per second.
#include "app/MainWindow.h"
#include "app/ProgramEnd.h"
#include "bench/DataGenerator.h"
#include "catalog/CatalogStore.h"
#include "catalog/ProductListWindow.h"
#include "catalog/ProductSearch.h"
#include "chrome/AppLook.h"
#include "chrome/DialogService.h"
#include "customers/CustomerListWindow.h"
#include "dashboard/DashboardPanel.h"
#include "dashboard/DashboardStore.h"
#include "dashboard/FollowUpWindow.h"
#include "dashboard/YearChartWindow.h"
#include "listtools/ListExport.h"
#include "listtools/ListPrinter.h"
#include "listtools/ReportModel.h"
#include "listtools/SortRule.h"
#include "listtools/XlsWriter.h"
#include "platform/DataDirectory.h"
#include "platform/MemoryTuning.h"
#include "stock/PurchaseListWindow.h"
#include "stock/SaleStore.h"
#include "stock/SalesListWindow.h"
#include "stock/StockStore.h"
#include "stock/StockWindow.h"
#include "store/BookCopy.h"
#include "store/Database.h"
#include "store/PgConnection.h"
#include "store/SharedBook.h"
#include "support/PgCluster.h"
#include "support/ScriptedDialogs.h"
#include "tools/deskload/DeskLoad.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>
#include <vector>

using namespace moquan;

namespace {

// Set while the lines of the shared book run: their names carry the prefix,
// their floors step through this libpq connection of their own, and both
// sides are timed on the wall clock (the server's work, in a process of its
// own, counts in the user's wait).
struct SharedRun {
    PGconn *conn = nullptr;
    QString prefix;
};
SharedRun g_shared;

// Work inside this process is timed in the processor time of its thread:
// on a machine shared with builds and other runs, wall time mostly says how
// busy the others were.  (Start-up, a process of its own, is timed on the
// wall clock; see timeToFirstFrame.)
class Clock {
public:
    void start() { start_ = now(); }
    qint64 nsecsElapsed() const { return now() - start_; }

private:
    static qint64 now()
    {
        timespec ts;
        clock_gettime(g_shared.conn ? CLOCK_MONOTONIC : CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 start_ = 0;
};

template <class Timer> double msSince(const Timer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Counts the paint events of every widget: a window's measure lasts until
// the paint its work caused is done.
class PaintCounter : public QObject {
public:
    static PaintCounter &instance()
    {
        static PaintCounter *counter = [] {
            auto *c = new PaintCounter;
            QCoreApplication::instance()->installEventFilter(c);
            return c;
        }();
        return *counter;
    }
    qint64 paints() const { return paints_; }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    qint64 paints_ = 0;
};

// Turns of the event loop until the paint the work caused is done: a view
// lays its items out on a zero timer and paints on the request that layout
// posts, so one turn can leave the list's repaint for later.  Stops after a
// turn that painted nothing once something was painted (or after a few
// turns when nothing needed painting).
void processEventsUntilPainted()
{
    PaintCounter &counter = PaintCounter::instance();
    const qint64 before = counter.paints();
    for (int turn = 0; turn < 12; ++turn) {
        const qint64 at = counter.paints();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (counter.paints() == at && at > before)
            break;
    }
}

// A window's measure: the processor time of `work` and of the event loop's
// turns after it, which lay out and paint what changed, until the paint is
// done.
template <class Work> double timedWithPaint(Work &&work)
{
    PaintCounter::instance();
    Clock t;
    t.start();
    work();
    processEventsUntilPainted();
    return msSince(t);
}

// One measure: the program's way and the floor, each returning the
// milliseconds of the part it times (set-up that is not part of the work is
// left out of both).
struct Measure {
    QString name;
    double goal = 0;                    // the ratio to stay within; 0 for none
    std::function<double()> program;
    std::function<double()> floor;
    std::function<qint64()> peakKiB;    // where a goal names memory
    qint64 rows = 0;                    // rows listed, for the time per row
};

struct Options {
    int runs = 5;
    bool perRow = false; // print µs per row where a measure lists rows
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A warm-up of each, then the runs with program and floor taking turns, so
// that a busy moment of the machine falls on both alike.
void runMeasure(const Measure &m, const Options &o)
{
    m.program();
    m.floor();
    std::vector<double> program, floor;
    for (int i = 0; i < o.runs; ++i) {
        program.push_back(m.program());
        floor.push_back(m.floor());
    }
    const double p = median(program);
    const double f = median(floor);
    const double ratio = f > 0 ? p / f : 0;
    const bool met = m.goal <= 0 || ratio <= m.goal;
    QString line = QStringLiteral("%1  program %2 ms  floor %3 ms  ratio %4")
                       .arg(g_shared.prefix + m.name, -50)
                       .arg(p, 8, 'f', 1)
                       .arg(f, 8, 'f', 1)
                       .arg(ratio, 5, 'f', 2);
    if (m.goal > 0)
        line += QStringLiteral("  goal ≤ %1  %2").arg(m.goal, 0, 'g', 3).arg(met ? QStringLiteral("met") : QStringLiteral("MISSED"));
    if (o.perRow && m.rows > 0)
        line += QStringLiteral("  µs/row %1 / %2")
                    .arg(p * 1000.0 / double(m.rows), 0, 'f', 2)
                    .arg(f * 1000.0 / double(m.rows), 0, 'f', 2);
    if (m.peakKiB)
        line += QStringLiteral("  peak %1 MB").arg(double(m.peakKiB()) / 1024.0, 0, 'f', 0);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// ---- raw SQLite ------------------------------------------------------------

// A statement stepped by hand: the floor of every list and export.  On the
// file book raw SQLite; while the shared book's lines run, the same SQL
// (its `?` turned into `$n` as the engine turns them) sent through libpq
// with PQexecParams when first stepped, and the result walked row by row.
class RawStatement {
public:
    explicit RawStatement(const QString &sql)
    {
        if (g_shared.conn) {
            pgText_ = pgStatementText(sql);
            return;
        }
        const QByteArray text = sql.toUtf8();
        sqlite3_prepare_v2(database().handle(), text.constData(), int(text.size()), &stmt_, nullptr);
    }
    ~RawStatement()
    {
        sqlite3_finalize(stmt_);
        if (res_)
            PQclear(res_);
    }
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;
    bool step()
    {
        if (!g_shared.conn)
            return stmt_ && sqlite3_step(stmt_) == SQLITE_ROW;
        if (!res_)
            execute();
        return ++row_ < rows_;
    }
    qint64 integer(int i) const
    {
        return res_ ? std::strtoll(PQgetvalue(res_, row_, i), nullptr, 10)
                    : sqlite3_column_int64(stmt_, i);
    }
    double real(int i) const
    {
        return res_ ? std::strtod(PQgetvalue(res_, row_, i), nullptr)
                    : sqlite3_column_double(stmt_, i);
    }
    QString text(int i) const
    {
        if (res_)
            return QString::fromUtf8(PQgetvalue(res_, row_, i), PQgetlength(res_, row_, i));
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt_, i)),
                                 sqlite3_column_bytes(stmt_, i));
    }
    sqlite3_stmt *handle() const { return stmt_; }
    // Binds a text to the parameter `i` (from 1).
    void bind(int i, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        if (g_shared.conn) {
            if (params_.size() < size_t(i))
                params_.resize(size_t(i));
            params_[size_t(i - 1)] = bytes;
            return;
        }
        sqlite3_bind_text(stmt_, i, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }

private:
    void execute()
    {
        std::vector<const char *> values;
        for (const QByteArray &p : params_)
            values.push_back(p.constData());
        res_ = PQexecParams(g_shared.conn, pgText_.constData(), int(values.size()), nullptr,
                            values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(res_) == PGRES_TUPLES_OK)
            rows_ = PQntuples(res_);
        else
            std::fprintf(stderr, "floor: %s", PQresultErrorMessage(res_));
    }

    sqlite3_stmt *stmt_ = nullptr;
    QByteArray pgText_;
    std::vector<QByteArray> params_;
    PGresult *res_ = nullptr;
    int rows_ = 0;
    int row_ = -1;
};

// ---- product list ----------------------------------------------------------

// The product list in its largest view (every product): the open window
// lists it again and paints, against stepping the same statement into plain
// values.
Measure productListMeasure(ProductListWindow &window)
{
    Measure m;
    m.rows = CatalogStore().productCount().value();
    m.name = QStringLiteral("product list, %1 products").arg(m.rows);
    m.goal = 2.0;
    m.program = [&window] { return timedWithPaint([&] { window.reloadForCurrentNode(); }); };
    m.floor = [] {
        struct Row {
            qint64 id;
            QString name, number;
            double price;
            qint64 stock, days;
            QString category;
        };
        Clock t;
        t.start();
        std::vector<Row> rows;
        // The statement CatalogStore runs for the list of every product.
        RawStatement st(QStringLiteral("select ID,产品名称,产品编号,产品定价,库存数,使用天数,类别,"
                                       "大类别,警戒库存 from 产品 order by id desc"));
        while (st.step())
            rows.push_back({st.integer(0), st.text(1), st.text(2), st.real(3), st.integer(4),
                            st.integer(5), st.text(6)});
        return msSince(t);
    };
    return m;
}

// ---- customer list ---------------------------------------------------------

// The customer list (every customer): the open window lists them again and
// paints, against stepping the list's statement into plain values.
Measure customerListMeasure(CustomerListWindow &window)
{
    Measure m;
    m.rows = window.model()->rowCount();
    m.name = QStringLiteral("customer list, %1 customers").arg(m.rows);
    m.goal = 2.0;
    m.program = [&window] { return timedWithPaint([&] { window.reload(); }); };
    m.floor = [] {
        struct Row {
            qint64 id;
            QString cells[9];
        };
        Clock t;
        t.start();
        std::vector<Row> rows;
        RawStatement st(QStringLiteral("select id, 姓名, 性别, 顾客卡号, 加入日期, 职业, 联系电话, "
                                       "家住地址, QQ, 备注 from 顾客 order by id"));
        while (st.step()) {
            Row r;
            r.id = st.integer(0);
            for (int c = 0; c < 9; ++c)
                r.cells[c] = st.text(c + 1);
            rows.push_back(std::move(r));
        }
        return msSince(t);
    };
    return m;
}

// ---- purchase and sales lists -------------------------------------------

// 显示全部 ticked in the month view of an open purchase or sales list, as
// the user does it: the box cleared (the month's rows listed, untimed), then
// ticked, timed until the rows are painted.  `trimmed`: the heap given back
// to the system first, as the main window's 5-second refresh does while no
// window is open over it, so the fill makes its rows in fresh memory (the
// first 显示全部 after the list was opened); otherwise in the memory the
// last fill freed (显示全部 again).
std::function<double()> showAllFromMonth(QWidget &window, bool trimmed)
{
    return [&window, trimmed] {
        auto *box = window.findChild<QCheckBox *>(QStringLiteral("显示全部"));
        if (box->isChecked())
            box->click();
        processEventsUntilPainted();
        if (trimmed)
            trimWorkingSet();
        return timedWithPaint([box] { box->click(); });
    };
}

// The floor's side of the same: the trim before the timed read, or not.
std::function<double()> floorAfterTrim(std::function<double()> floor, bool trimmed)
{
    return [floor = std::move(floor), trimmed] {
        if (trimmed)
            trimWorkingSet();
        return floor();
    };
}

QString trimmedSuffix(bool trimmed)
{
    return trimmed ? QStringLiteral(", fresh memory") : QStringLiteral(", again");
}

// The purchase list's 显示全部 (every purchase) against stepping the same
// statement and reading the eleven shown columns and the id into plain
// values.
Measure purchaseListMeasure(PurchaseListWindow &window, bool trimmed)
{
    Measure m;
    m.rows = window.model()->rowCount();
    m.name = QStringLiteral("purchase list, all %1 purchases%2")
                 .arg(window.model()->rowCount())
                 .arg(trimmedSuffix(trimmed));
    m.goal = 2.0;
    m.program = showAllFromMonth(window, trimmed);
    m.floor = [] {
        struct Row {
            qint64 id;
            QString product, number, date;
            double price, net;
            qint64 quantity;
            double total, totalNet;
            QString remark, orderNumber, category;
        };
        Clock t;
        t.start();
        // Counted first and made their full size at once, as the list makes
        // its rows: grown by doubling, a long list's last copy maps fresh memory.
        std::vector<Row> rows;
        RawStatement count(QStringLiteral("select count(*) from 进货"));
        rows.reserve(size_t(count.step() ? count.integer(0) : 0));
        RawStatement st(
            QStringLiteral("select id,产品名称,产品编号,进货日期,产品定价,净额,本次进货,进货合计,"
                           "进货净额,备注,进货单号,类别 from 进货 order by 进货日期 desc"));
        while (st.step())
            rows.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.real(4),
                            st.real(5), st.integer(6), st.real(7), st.real(8), st.text(9),
                            st.text(10), st.text(11)});
        return msSince(t);
    };
    m.floor = floorAfterTrim(m.floor, trimmed);
    return m;
}

// The sales list's 显示全部 against stepping its statement into plain values
// (the amounts of the twelve columns are computed from the price and the
// quantity read).
Measure salesListMeasure(SalesListWindow &window, bool trimmed)
{
    Measure m;
    m.rows = window.model()->rowCount();
    m.name = QStringLiteral("sales list, all %1 sales%2")
                 .arg(window.model()->rowCount())
                 .arg(trimmedSuffix(trimmed));
    m.goal = 2.0;
    m.program = showAllFromMonth(window, trimmed);
    m.floor = [] {
        struct Row {
            qint64 id;
            QString customer, product, number, date;
            double price;
            qint64 quantity;
            QString comment, saleNumber, category;
        };
        Clock t;
        t.start();
        // Counted first and made their full size at once, as the list makes
        // its rows: grown by doubling, a long list's last copy maps fresh memory.
        std::vector<Row> rows;
        RawStatement count(QStringLiteral("select count(*) from 销售"));
        rows.reserve(size_t(count.step() ? count.integer(0) : 0));
        RawStatement st(
            QStringLiteral("select ID,购买顾客,购买产品,产品编号,购买日期,产品定价,数量,"
                           "客户意见,销售单号,类别 from 销售 order by 购买日期 desc"));
        while (st.step())
            rows.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4),
                            st.real(5), st.integer(6), st.text(7), st.text(8), st.text(9)});
        return msSince(t);
    };
    m.floor = floorAfterTrim(m.floor, trimmed);
    return m;
}

// ---- dashboard refresh -----------------------------------------------------

// The dashboard read in full (the twelve month sums of the mode shown,
// purchases at start, the memos, the courses with the coming birthdays and
// the due sales), as a refresh does when the data changed, against the same
// statements stepped raw.  A refresh with nothing changed reads nothing at
// all; the idle measure covers that.
Measure dashboardMeasure(DashboardPanel &panel)
{
    Measure m;
    m.name = QStringLiteral("dashboard refresh");
    m.goal = 2.0;
    m.program = [&panel] {
        return timedWithPaint([&] {
            panel.recomputeStatistics();
            panel.refreshReminders();
        });
    };
    m.floor = [] {
        const QDate today = QDate::currentDate();
        Clock t;
        t.start();
        double sums[12] = {};
        RawStatement months(
            QStringLiteral("select substr(进货日期, 6, 2) as M, sum(进货合计) as H from 进货 "
                           "where 进货日期 >= ? and 进货日期 <= ? group by M"));
        months.bind(1, QString::number(today.year()) + QStringLiteral("-01-01"));
        months.bind(2, QString::number(today.year()) + QStringLiteral("-12-31"));
        while (months.step())
            sums[(months.text(0).toInt() + 11) % 12] += months.real(1);
        struct Line {
            qint64 id;
            QString a, b, c;
        };
        std::vector<Line> lines;
        RawStatement memos(QStringLiteral(
            "select id, 时间, 主题 from 备忘 order by 发布时间 desc, 时间 desc, id desc"));
        while (memos.step())
            lines.push_back({memos.integer(0), memos.text(1), memos.text(2), {}});
        RawStatement courses(QStringLiteral("select id, 时间, 主题, 演讲人 from 课程 "
                                            "order by 发布时间 desc, 时间 desc, id desc"));
        while (courses.step())
            lines.push_back(
                {courses.integer(0), courses.text(1), courses.text(2), courses.text(3)});
        RawStatement birthdays(QStringLiteral("select id, 姓名, 生日 from 顾客 where 生日 <> ''"));
        while (birthdays.step())
            lines.push_back({birthdays.integer(0), birthdays.text(1), birthdays.text(2), {}});
        RawStatement due(
            QStringLiteral("select ID, 预期用至, 购买产品, 购买顾客 from 销售 "
                           "where 预期用至 between ? and ? order by 预期用至 desc, ID desc"));
        due.bind(1, DashboardStore::dueFrom(today));
        due.bind(2, DashboardStore::dueTo(today));
        while (due.step())
            lines.push_back({due.integer(0), due.text(1), due.text(2), due.text(3)});
        return msSince(t) + sums[0] * 0;
    };
    return m;
}

// One sale of the first product, dated today, added through the store as
// the sale entry adds it: the book changes, so the dashboard's next refresh
// reads everything again and rebuilds the lists it shows.  Its id goes to
// `added`, so the sales can be taken out afterwards.
void addSaleToday(std::vector<qint64> &added)
{
    static const QString product = [] {
        RawStatement st(QStringLiteral("select 产品名称 from 产品 order by id limit 1"));
        return st.step() ? st.text(0) : QString();
    }();
    SaleFields sale;
    sale.product = product;
    sale.date = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    sale.useUntil = QDate::currentDate().addDays(30).toString(QStringLiteral("yyyy-MM-dd"));
    sale.price = money::Amount::fromYuan(100);
    sale.quantity = 1;
    sale.saleNumber = QStringLiteral("BENCH");
    sale.shownListPrice = sale.price;
    if (!SaleStore().addSale(sale)) {
        std::fprintf(stderr, "dashboard: the sale could not be added\n");
        return;
    }
    RawStatement last(QStringLiteral("select max(ID) from 销售"));
    if (last.step())
        added.push_back(last.integer(0));
}

// The dashboard's periodic refresh after a sale was added (untimed, before
// each run of either side): the refresh finds the book changed, reads the
// month sums and the three reminder lists again, fills what changed and
// paints, against the same statements stepped raw after the same change.
// The sales are taken out again at the end.
Measure dashboardAfterChangeMeasure(DashboardPanel &panel,
                                    std::shared_ptr<std::vector<qint64>> added)
{
    Measure m = dashboardMeasure(panel);
    m.name = QStringLiteral("dashboard refresh after a sale is added");
    m.program = [&panel, added] {
        addSaleToday(*added);
        return timedWithPaint([&] { panel.refresh(); });
    };
    m.floor = [floor = m.floor, added] {
        addSaleToday(*added);
        return floor();
    };
    return m;
}

// ---- year chart -------------------------------------------------------------

// The year chart of the sales read again, as its refresh does when the book
// changed (the years with rows, the twelve month sums of the year and of the
// year before), the chart and totals updated and painted, against the same
// grouped statements stepped raw.
Measure yearChartMeasure(YearChartWindow &window)
{
    Measure m;
    m.name = QStringLiteral("year chart refresh");
    m.goal = 2.0;
    m.program = [&window] { return timedWithPaint([&] { window.reload(); }); };
    m.floor = [] {
        const int year = QDate::currentDate().year();
        Clock t;
        t.start();
        std::vector<int> years;
        RawStatement all(QStringLiteral("select substr(进货日期, 1, 4) as Y from 进货 group by Y "
                                        "union select substr(购买日期, 1, 4) as Y from 销售 group by Y "
                                        "order by Y"));
        while (all.step())
            years.push_back(all.text(0).toInt());
        double sums[2][12] = {};
        for (int i = 0; i < 2; ++i) {
            RawStatement months(QStringLiteral("select substr(购买日期, 6, 2) as M, sum(总金额) as H from 销售 "
                                               "where 购买日期 >= ? and 购买日期 <= ? group by M"));
            months.bind(1, QString::number(year - i) + QStringLiteral("-01-01"));
            months.bind(2, QString::number(year - i) + QStringLiteral("-12-31"));
            while (months.step())
                sums[i][(months.text(0).toInt() + 11) % 12] += months.real(1);
        }
        return msSince(t) + sums[0][0] * 0 + double(years.size()) * 0;
    };
    return m;
}

// ---- follow-up list -----------------------------------------------------------

// The follow-up list filled again for its default range (ten days either side
// of today), each sale with its buyer's phone and QQ, and painted, against
// the same statement stepped raw into plain rows.
Measure followUpMeasure(FollowUpWindow &window)
{
    Measure m;
    m.name = QStringLiteral("follow-up list");
    m.goal = 2.0;
    m.program = [&window] { return timedWithPaint([&] { window.reload(); }); };
    m.floor = [] {
        const QDate today = QDate::currentDate();
        Clock t;
        t.start();
        struct Row {
            qint64 id;
            QString until, customer, phone, qq, product;
            qint64 quantity;
        };
        std::vector<Row> rows;
        RawStatement st(QStringLiteral(
            "select s.ID, s.预期用至, s.购买顾客, c.联系电话, c.QQ, s.购买产品, s.数量 from 销售 s "
            "left join 顾客 c on c.id = (select min(id) from 顾客 where 姓名 = s.购买顾客) "
            "where s.预期用至 between ? and ? order by s.预期用至, s.ID"));
        st.bind(1, DashboardStore::dueFrom(today));
        st.bind(2, DashboardStore::dueTo(today));
        while (st.step())
            rows.push_back({st.integer(0), st.text(1), st.text(2), st.text(3), st.text(4),
                            st.text(5), st.integer(6)});
        return msSince(t) + double(rows.size()) * 0;
    };
    return m;
}

// ---- peak memory -----------------------------------------------------------

// The peak resident memory of this process so far, in KiB (VmHWM).
qint64 peakResidentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Run in a process of its own (--peak-child), so that nothing the other
// measures left behind counts: the main window on the data as the program
// shows it, and with `salesList` the sales list open over it in 显示全部;
// with `exportTo` that list then exported to .xls there, as its 导出Excel
// does (the rows of the view read again and written while the list's own
// rows are held).  Says "peak-kib N".
int peakChild(bool salesList, const QString &exportTo = {})
{
    MainWindow main;
    main.show();
    QCoreApplication::processEvents();
    std::unique_ptr<SalesListWindow> sales;
    if (salesList) {
        sales = std::make_unique<SalesListWindow>(&main);
        sales->show();
        QCoreApplication::processEvents();
        sales->findChild<QCheckBox *>(QStringLiteral("显示全部"))->click();
        // Scrolled through, as a user looking for a sale would.
        ReportView *view = sales->view();
        for (int i = 0; i < 20; ++i) {
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() * i / 19);
            QCoreApplication::processEvents();
        }
    }
    if (sales && !exportTo.isEmpty()) {
        ListFilter all;
        all.kind = ListFilter::Kind::All;
        ListExporter exporter;
        if (exporter.exportTo(salesExport(all), exportTo) != ExportResult::Written)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(exporter.problem()));
    }
    QCoreApplication::processEvents();
    std::printf("peak-kib %lld rows %d\n", static_cast<long long>(peakResidentKiB()),
                sales ? sales->model()->rowCount() : 0);
    return 0;
}

qint64 peakOfChild(const QString &mode, const QProcessEnvironment &env, int *rows)
{
    QTemporaryDir out;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--peak-child"), mode};
    if (mode == QLatin1String("export"))
        args << out.filePath(QStringLiteral("销售列表.xls"));
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    const QList<QByteArray> words = p.readAllStandardOutput().trimmed().split(' ');
    if (words.size() < 4 || words.first() != "peak-kib")
        return -1;
    if (rows)
        *rows = words.at(3).toInt();
    return words.at(1).toLongLong();
}

// Peak memory with the sales list open, and with that list exported, each
// against the main window alone; one process each (memory does not wobble
// with the machine's load as time does).  The goal is 250 MB for a seller's
// ten years (factor 1) and grows by 200 MB per factor above it (450 MB at
// factor 2).
void runPeakMemory(const QProcessEnvironment &env, double factor)
{
    const double goalMB = 250 + 200 * std::max(0.0, factor - 1);
    int rows = 0;
    const double alone = double(peakOfChild(QStringLiteral("main"), env, nullptr)) / 1024.0;
    for (const QString &mode : {QStringLiteral("sales"), QStringLiteral("export")}) {
        const double withList = double(peakOfChild(mode, env, &rows)) / 1024.0;
        const QString name = mode == QLatin1String("sales")
            ? QStringLiteral("peak memory, sales list of %1 rows open").arg(rows)
            : QStringLiteral("peak memory, exporting the open sales list");
        std::printf(
            "%s\n",
            qPrintable(QStringLiteral("%1  program %2 MB  floor %3 MB  (main window alone)  "
                                      "goal ≤ %4 MB  %5")
                           .arg(name, -50)
                           .arg(withList, 8, 'f', 0)
                           .arg(alone, 8, 'f', 0)
                           .arg(goalMB, 0, 'f', 0)
                           .arg(withList > 0 && withList <= goalMB ? QStringLiteral("met")
                                                                   : QStringLiteral("MISSED"))));
        std::fflush(stdout);
    }
}

// ---- idle CPU --------------------------------------------------------------

// The processor time a process has used so far (user and system), in ms.
double processCpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // The fields after the command's closing parenthesis, from the state on.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The program left alone with its main window open on the data, against the
// bare window left alone as long, both started the same way and side by
// side: the share of one processor each used, after a settling time of 10 s
// (the start-up and the first refreshes are not idling).
void runIdle(const QString &dataDir, const QString &configDir, int seconds)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOQUAN_HOME"), dataDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("MOQUAN_MUTE"), QStringLiteral("1"));
    QProcess program, bare;
    for (QProcess *p : {&program, &bare}) {
        p->setProcessEnvironment(env);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
    }
    program.start(QStringLiteral(MOQUAN_PROGRAM_PATH), {});
    bare.start(QStringLiteral(MOQUAN_BARE_WINDOW_PATH),
               {QStringLiteral("641"), QStringLiteral("576")});
    if (!program.waitForStarted() || !bare.waitForStarted()) {
        std::fprintf(stderr, "idle: cannot start the programs\n");
        return;
    }
    QThread::sleep(10);
    const double p0 = processCpuMs(program.processId());
    const double b0 = processCpuMs(bare.processId());
    QElapsedTimer wall;
    wall.start();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const double p1 = processCpuMs(program.processId());
    const double b1 = processCpuMs(bare.processId());
    const double ms = double(wall.elapsed());
    for (QProcess *p : {&program, &bare}) {
        p->kill();
        p->waitForFinished();
    }
    if (p0 < 0 || p1 < 0 || b0 < 0 || b1 < 0) {
        std::fprintf(stderr, "idle: a program ended early\n");
        return;
    }
    const double programShare = (p1 - p0) * 100.0 / ms;
    const double bareShare = (b1 - b0) * 100.0 / ms;
    std::printf(
        "%s\n",
        qPrintable(
            QStringLiteral("%1  program %2 %   floor %3 %   (bare window)  goal < 1 %  %4")
                .arg(QStringLiteral("idle CPU, main window open %1 s").arg(seconds), -44)
                .arg(programShare, 6, 'f', 2)
                .arg(bareShare, 6, 'f', 2)
                .arg(programShare < 1.0 ? QStringLiteral("met") : QStringLiteral("MISSED"))));
    std::fflush(stdout);
}

// ---- sort ----------------------------------------------------------------

constexpr int kSalesAmountColumn = 7; // "总金额"

// The open sales list in 显示全部 sorted by a money column the way a header
// click sorts it (the direction rule, the sort through the model, the marker,
// the selected row kept and scrolled into view) and repainted, against
// the fastest sort of that column's keys, extracted beforehand: the list's
// own radix sort of them run alone (sortPermutation).  The list is
// listed again before each run, untimed, so every run sorts the rows in the
// order they are listed.
Measure sortMeasure(SalesListWindow &window)
{
    Measure m;
    m.name = QStringLiteral("sort %1-row sales list by amount").arg(window.model()->rowCount());
    m.goal = 2.0;
    m.program = [&window] {
        window.refill();
        window.view()->setCurrentRow(window.model()->rowCount() / 3);
        QCoreApplication::processEvents();
        return timedWithPaint(
            [&] { Q_EMIT window.view()->horizontalHeader()->sectionClicked(kSalesAmountColumn); });
    };
    QList<double> keys;
    const ReportModel *model = window.model();
    keys.reserve(model->rowCount());
    for (int r = 0; r < model->rowCount(); ++r)
        keys.push_back(model->number(r, kSalesAmountColumn));
    m.floor = [keys] {
        Clock t;
        t.start();
        const QList<int> order = sortPermutation(keys, Qt::AscendingOrder);
        return msSince(t) + double(order.isEmpty()) * 0;
    };
    return m;
}

// ---- start-up --------------------------------------------------------------

// Starts a program that prints "first-frame" once its window's first frame is
// painted and then ends; the milliseconds from start to that line.
double timeToFirstFrame(const QString &program, const QStringList &args,
                        const QProcessEnvironment &env, QSize *size = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray out;
    double ms = -1;
    while (p.waitForReadyRead(30000)) {
        out += p.readAllStandardOutput();
        if (out.contains("first-frame")) {
            ms = msSince(t);
            break;
        }
    }
    if (!p.waitForFinished(30000))
        p.kill();
    out += p.readAllStandardOutput();
    if (ms < 0) {
        std::fprintf(stderr, "%s did not paint: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        return 0;
    }
    if (size) {
        // "first-frame 641x576"
        const QByteArray line = out.mid(out.indexOf("first-frame")).split('\n').first();
        const QList<QByteArray> wh = line.mid(12).split('x');
        if (wh.size() == 2)
            *size = QSize(wh[0].toInt(), wh[1].toInt());
    }
    return ms;
}

Measure startupMeasure(const QString &dataDir, const QString &configDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOQUAN_HOME"), dataDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
    env.insert(QStringLiteral("MOQUAN_MUTE"), QStringLiteral("1"));
    env.insert(QStringLiteral("MOQUAN_FIRST_FRAME_EXIT"), QStringLiteral("1"));
    const QString program = QStringLiteral(MOQUAN_PROGRAM_PATH);
    const QString bare = QStringLiteral(MOQUAN_BARE_WINDOW_PATH);

    auto size = std::make_shared<QSize>(641, 576);
    Measure m;
    m.name = QStringLiteral("start-up to the main window's first frame");
    m.goal = 1.5;
    m.program = [env, program, size] { return timeToFirstFrame(program, {}, env, size.get()); };
    m.floor = [env, bare, size] {
        return timeToFirstFrame(bare, {QString::number(size->width()), QString::number(size->height())},
                                env);
    };
    return m;
}

// ---- export ----------------------------------------------------------------

const QString kSalesExportSql = QStringLiteral("select * from 销售 order by 购买日期 desc");

Measure exportMeasure(const QString &dir)
{
    Measure m;
    // The sales list's export in 显示全部, through the export the window uses.
    m.name = QStringLiteral("export the sales view to .xls");
    m.goal = 3.0;
    const QString xls = dir + QStringLiteral("/销售列表.xls");
    const QString csv = dir + QStringLiteral("/销售列表.csv");
    m.program = [xls] {
        ListFilter all;
        all.kind = ListFilter::Kind::All;
        Clock t;
        t.start();
        ListExporter exporter;
        if (exporter.exportTo(salesExport(all), xls) != ExportResult::Written)
            std::fprintf(stderr, "export failed: %s\n", qPrintable(exporter.problem()));
        return msSince(t);
    };
    m.floor = [csv] {
        Clock t;
        t.start();
        RawStatement st(kSalesExportSql);
        QSaveFile file(csv);
        file.open(QIODevice::WriteOnly);
        sqlite3_stmt *s = st.handle();
        const int n = sqlite3_column_count(s);
        QByteArray buf;
        auto cell = [&buf](const char *text, int size) {
            buf += '"';
            for (int i = 0; i < size; ++i) {
                if (text[i] == '"')
                    buf += '"';
                buf += text[i];
            }
            buf += '"';
        };
        for (int c = 0; c < n; ++c) {
            const char *name = sqlite3_column_name(s, c);
            cell(name, int(qstrlen(name)));
            buf += c + 1 < n ? ',' : '\n';
        }
        while (st.step()) {
            for (int c = 0; c < n; ++c) {
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER: buf += QByteArray::number(sqlite3_column_int64(s, c)); break;
                case SQLITE_FLOAT: buf += QByteArray::number(sqlite3_column_double(s, c), 'g', 15); break;
                case SQLITE_TEXT:
                    cell(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c));
                    break;
                default: break;
                }
                buf += c + 1 < n ? ',' : '\n';
            }
            if (buf.size() > (1 << 20)) {
                file.write(buf);
                buf.clear();
            }
        }
        file.write(buf);
        file.commit();
        return msSince(t);
    };
    return m;
}

// ---- print -----------------------------------------------------------------

// The open sales list in 显示全部 laid out for print and printed to a PDF
// file as the preview's print does it (the rows read and measured, the pages
// painted at the printer's resolution), against the export of the same rows
// to .xls: both write every row of the list to a file.
Measure printMeasure(SalesListWindow &window, const QString &dir)
{
    Measure m;
    m.name = QStringLiteral("print %1-row sales list to PDF (vs export)")
                 .arg(window.model()->rowCount());
    const QString pdf = dir + QStringLiteral("/销售列表.pdf");
    m.program = [&window, pdf] {
        const PrintedList list =
            printedList(window.view(), QStringLiteral("销售列表"), QStringLiteral("全部记录"), {});
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        Clock t;
        t.start();
        const auto sample = samplePrintedList(list);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                          needsLandscape(list, *sample) ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait,
                                          QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
        if (paintList(list, &printer, {}, sample) == 0)
            std::fprintf(stderr, "print failed\n");
        return msSince(t);
    };
    m.floor = exportMeasure(dir).program;
    return m;
}

// The list lines: the product, customer, purchase and sales lists and the
// stock window on the open book.
void runListLines(const Options &options, const std::function<bool(const QString &)> &wanted)
{
    auto run = [&](const Measure &m) {
        if (wanted(m.name))
            runMeasure(m, options);
    };
    if (wanted(QStringLiteral("product list"))) {
        ProductListWindow window;
        window.show();
        QApplication::processEvents();
        run(productListMeasure(window));
    }
    if (wanted(QStringLiteral("customer list"))) {
        CustomerListWindow window;
        window.show();
        QApplication::processEvents();
        run(customerListMeasure(window));
    }
    // The stock window browsing every product (its largest view): the open
    // window lists them again and paints, against stepping the same
    // statement with every shown column read into plain values.
    if (wanted(QStringLiteral("stock window"))) {
        StockWindow window(StockWindow::Mode::Selling);
        window.show();
        QApplication::processEvents();
        Measure m;
        QString count = QString::number(CatalogStore().productCount().value());
        for (qsizetype at = count.size() - 3; at > 0; at -= 3)
            count.insert(at, QLatin1Char(' ')); // 10 000
        m.rows = CatalogStore().productCount().value();
        m.name = QStringLiteral("stock window fill (%1 products, browse all)").arg(count);
        m.goal = 2.0;
        m.program = [&window] { return timedWithPaint([&] { window.browse(QString()); }); };
        m.floor = [] {
            struct Row {
                qint64 id;
                QString name, number;
                double price;
                qint64 stock, alert, days;
                QString category, brand;
            };
            Clock t;
            t.start();
            std::vector<Row> rows;
            // The statement StockStore runs to browse every product.
            RawStatement st(QStringLiteral("select ID,产品名称,产品编号,产品定价,库存数,警戒库存,"
                                           "使用天数,类别,大类别 from 产品 order by ID"));
            while (st.step())
                rows.push_back({st.integer(0), st.text(1), st.text(2), st.real(3), st.integer(4),
                                st.integer(5), st.integer(6), st.text(7), st.text(8)});
            return msSince(t);
        };
        run(m);
    }
    if (wanted(QStringLiteral("purchase list"))) {
        PurchaseListWindow window;
        window.show();
        window.findChild<QCheckBox *>(QStringLiteral("显示全部"))->click();
        QApplication::processEvents();
        run(purchaseListMeasure(window, false));
        run(purchaseListMeasure(window, true));
    }
    if (wanted(QStringLiteral("sales list"))) {
        SalesListWindow window(nullptr);
        window.show();
        window.findChild<QCheckBox *>(QStringLiteral("显示全部"))->click();
        QApplication::processEvents();
        run(salesListMeasure(window, false));
        run(salesListMeasure(window, true));
    }
}

// Makes the book of `factor` in the data directory `dir` (the file name the
// program opens there) and says so; false with the reason told.
bool makeBook(const QString &dir, double factor)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QFileInfo(databasePath()).fileName());
    GeneratorOptions gen;
    gen.factor = factor;
    QElapsedTimer t;
    t.start();
    QString error;
    GeneratedCounts c;
    if (!generateDatabaseFile(path, gen, &c, &error)) {
        std::fprintf(stderr, "data generator: %s\n", qPrintable(error));
        return false;
    }
    std::printf("data: factor %g, %lld products, %lld purchases, %lld sales, %lld customers "
                "(made in %.0f ms)\n",
                factor, static_cast<long long>(c.products), static_cast<long long>(c.purchases),
                static_cast<long long>(c.sales), static_cast<long long>(c.customers), msSince(t));
    std::fflush(stdout);
    return true;
}

// Start-up as the book grows: the program's time to its first frame on an
// empty book (factor 0, made by the program at its first start, which is
// the warm-up), on the book of the run and on one twice its size; each the
// median of the runs after a warm-up.
void runStartupByFactor(const QString &home, const QString &configDir, double factor,
                        const Options &o)
{
    QTemporaryDir temp;
    QStringList parts;
    for (const double f : {0.0, factor, 2 * factor}) {
        const QString dir = f == factor ? home : temp.filePath(QStringLiteral("book-%1").arg(f));
        QDir().mkpath(dir);
        if (f > 0 && f != factor && !makeBook(dir, f))
            return;
        const Measure m = startupMeasure(dir, configDir);
        m.program();
        std::vector<double> times;
        for (int i = 0; i < o.runs; ++i)
            times.push_back(m.program());
        parts << QStringLiteral("factor %1: %2 ms").arg(f).arg(median(times), 0, 'f', 0);
    }
    std::printf("%s\n",
                qPrintable(QStringLiteral("%1  %2")
                               .arg(QStringLiteral("start-up by book size"), -50)
                               .arg(parts.join(QStringLiteral(", ")))));
    std::fflush(stdout);
}

// --growth: the list lines on books of factor 0.5, 1, 2 and 4, with the
// time per row, which stays flat while a list grows in proportion to its
// rows.
int runGrowth(Options options, const std::function<bool(const QString &)> &wanted)
{
    options.perRow = true;
    std::printf("growth: the list lines at factors 0.5, 1, 2, 4; median of %d after a warm-up; "
                "µs/row program / floor\n",
                options.runs);
    for (const double f : {0.5, 1.0, 2.0, 4.0}) {
        QTemporaryDir dir;
        qputenv("MOQUAN_HOME", dir.path().toUtf8());
        if (!makeBook(dir.path(), f))
            return 1;
        if (database().open(databasePath()) != Database::OpenResult::Opened) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(databasePath()));
            return 1;
        }
        runListLines(options, wanted);
        database().close();
    }
    return 0;
}

// The dashboard lines on the open book: a full read, and the periodic
// refresh after a sale was added (the sales taken out at the end).
void runDashboardLines(const Options &options, const std::function<bool(const QString &)> &wanted)
{
    if (!wanted(QStringLiteral("dashboard")))
        return;
    DashboardPanel panel(database());
    panel.show();
    QApplication::processEvents();
    const Measure full = dashboardMeasure(panel);
    if (wanted(full.name))
        runMeasure(full, options);
    if (wanted(QStringLiteral("dashboard refresh after"))) {
        auto added = std::make_shared<std::vector<qint64>>();
        panel.refresh();
        QApplication::processEvents();
        runMeasure(dashboardAfterChangeMeasure(panel, added), options);
        if (!added->empty()
            && !SaleStore().deleteSales(QList<qint64>(added->begin(), added->end())))
            std::fprintf(stderr, "dashboard: the added sales could not be taken out\n");
    }
}

// Opens the floor's own libpq connection to the shared book.
PGconn *connectRaw(const PgSettings &book)
{
    const QByteArray info = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'")
                                .arg(book.host)
                                .arg(book.port)
                                .arg(book.database, book.user)
                                .toUtf8();
    PGconn *conn = PQconnectdb(info.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "floor: %s", PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

// The desks' load: 1, 2, 4 and 8 processes of moquan_deskload on a freshly
// seeded shared book each time, each desk `actions` actions; stored actions
// per second of the longest desk, the book checked after each.
void runDeskLoad(testing::PgCluster &cluster, int actions)
{
    for (const int desks : {1, 2, 4, 8}) {
        const QString name = QStringLiteral("load%1").arg(desks);
        const QString label = g_shared.prefix
            + QStringLiteral("desks' actions, %1 desk%2 × %3")
                  .arg(desks)
                  .arg(desks == 1 ? QString() : QStringLiteral("s"))
                  .arg(actions);
        QString why;
        if (!cluster.createDatabase(name)) {
            std::printf("%s  MISSED: the database could not be made\n", qPrintable(label));
            continue;
        }
        {
            Database db;
            if (!db.createShared(cluster.settings(name)).ok() || !deskload::seedBook(db, &why)) {
                std::printf("%s  MISSED: the book could not be seeded %s\n", qPrintable(label),
                            qPrintable(why));
                continue;
            }
        }
        const deskload::Tally t = deskload::runDeskProcesses(
            QStringLiteral(MOQUAN_DESKLOAD_PATH), cluster.settings(name), desks, actions, &why);
        QString wrong = why;
        if (wrong.isEmpty() && t.failed > 0)
            wrong = QStringLiteral("%1 actions failed: %2")
                        .arg(t.failed)
                        .arg(t.failures.mid(0, 3).join(QStringLiteral("; ")));
        // The deadlocks the server broke (each waited deadlock_timeout before
        // it was found, and its action ran again): where a count of desks
        // loses time besides the processors.
        qint64 deadlocks = -1;
        if (wrong.isEmpty()) {
            Database db;
            if (!db.openShared(cluster.settings(name)).ok()) {
                wrong = QStringLiteral("the book could not be opened to be checked");
            } else {
                wrong = deskload::checkBook(db, t);
                Recordset rs = db.Query(QStringLiteral(
                    "select deadlocks from pg_stat_database where datname = current_database()"));
                if (rs.isValid() && !rs.IsEOF())
                    deadlocks = rs.integerAt(1);
            }
        }
        const double perSecond = t.seconds > 0 ? double(t.stored) / t.seconds : 0;
        QString line = QStringLiteral("%1  %2 stored, %3 stale in %4 s  %5 actions/s  "
                                      "%6 deadlocks")
                           .arg(label, -50)
                           .arg(t.stored)
                           .arg(t.stale)
                           .arg(t.seconds, 0, 'f', 2)
                           .arg(perSecond, 0, 'f', 0)
                           .arg(deadlocks);
        line += wrong.isEmpty() ? QStringLiteral("  book adds up")
                                : QStringLiteral("  MISSED: %1").arg(wrong);
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }
}

// --shared: the run's file book uploaded into a shared book on a throw-away
// server, then the list and dashboard lines on it against their floors
// stepped through libpq, then the desks' load.  False when no server could
// be had or the book could not be put on it.
bool runShared(const Options &options, const std::function<bool(const QString &)> &only)
{
    g_shared.prefix = QStringLiteral("shared: ");
    auto wanted = [&only](const QString &name) { return only(g_shared.prefix + name); };
    testing::PgCluster cluster;
    if (!cluster.isRunning()) {
        std::fprintf(stderr, "shared: no server: %s\n", qPrintable(cluster.why()));
        return false;
    }
    useLinkedSharedEngine(&moquan_new_pg_connection);
    const PgSettings book = cluster.settings(QStringLiteral("shop"));
    if (!cluster.createDatabase(book.database)) {
        std::fprintf(stderr, "shared: the database could not be made\n");
        return false;
    }
    if (database().open(databasePath()) != Database::OpenResult::Opened) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(databasePath()));
        return false;
    }
    QElapsedTimer t;
    t.start();
    const BookCopyResult copied = uploadBook(database(), book);
    database().close();
    if (!copied.ok()) {
        std::fprintf(stderr, "shared: upload failed: %s %s\n", qPrintable(copied.reason()),
                     qPrintable(copied.words));
        return false;
    }
    std::printf("shared: PostgreSQL on a private socket; %lld rows uploaded in %.0f ms (wall)\n",
                static_cast<long long>(copied.rows), msSince(t));
    std::fflush(stdout);
    if (!database().openShared(book).ok()) {
        std::fprintf(stderr, "shared: the uploaded book could not be opened\n");
        return false;
    }
    g_shared.conn = connectRaw(book);
    if (!g_shared.conn)
        return false;
    runListLines(options, wanted);
    runDashboardLines(options, wanted);
    database().close();
    PQfinish(g_shared.conn);
    g_shared.conn = nullptr;
    if (wanted(QStringLiteral("desks' actions")))
        runDeskLoad(cluster, 1000);
    g_shared.prefix.clear();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Headless unless told otherwise; the start-up measure starts its
    // programs on the same platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("MOQUAN_MUTE", "1");
    // As the program starts (src/main.cpp).
    keepFreedMemoryForReuse();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption factorOpt(QStringLiteral("factor"), QStringLiteral("data size (1 for the goals)"),
                                       QStringLiteral("F"), QStringLiteral("1"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("timed runs of each (at least 5)"),
                                     QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"), QStringLiteral("measures whose name contains TEXT"),
                                     QStringLiteral("TEXT"));
    const QCommandLineOption keepOpt(QStringLiteral("keep"),
                                     QStringLiteral("data directory to keep (made when missing)"),
                                     QStringLiteral("DIR"));
    const QCommandLineOption idleOpt(
        QStringLiteral("idle"), QStringLiteral("also measure idle CPU with the main window open"));
    const QCommandLineOption idleSecondsOpt(QStringLiteral("idle-seconds"),
                                            QStringLiteral("how long idle CPU is measured (60)"),
                                            QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption sharedOpt(
        QStringLiteral("shared"),
        QStringLiteral("also the lists and the dashboard on a shared book on a throw-away "
                       "PostgreSQL server, and the desks' actions per second"));
    const QCommandLineOption growthOpt(
        QStringLiteral("growth"),
        QStringLiteral("only the list lines, at factors 0.5, 1, 2 and 4, with µs per row"));
    QCommandLineOption peakChildOpt(QStringLiteral("peak-child"),
                                    QStringLiteral("(internal) report peak memory of a window"),
                                    QStringLiteral("MODE"));
    peakChildOpt.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({factorOpt, runsOpt, onlyOpt, keepOpt, idleOpt, idleSecondsOpt, growthOpt,
                       sharedOpt, peakChildOpt});
    parser.process(app);

    if (parser.isSet(peakChildOpt)) {
        // MOQUAN_HOME and the rest come from the parent run.
        applyApplicationLook(app);
        ScriptedDialogs::installNew();
        resetProgramEndForTest();
        const QString mode = parser.value(peakChildOpt);
        return peakChild(mode != QLatin1String("main"),
                         mode == QLatin1String("export") ? parser.positionalArguments().value(0)
                                                         : QString());
    }

    Options options;
    options.runs = std::max(5, parser.value(runsOpt).toInt());
    GeneratorOptions gen;
    gen.factor = parser.value(factorOpt).toDouble();
    if (!(gen.factor > 0)) {
        std::fprintf(stderr, "bad --factor\n");
        return 2;
    }

    QTemporaryDir temp;
    const QString home = parser.isSet(keepOpt) ? QDir(parser.value(keepOpt)).absolutePath() : temp.path();
    QDir().mkpath(home);
    qputenv("MOQUAN_HOME", home.toUtf8());
    const QString configDir = temp.path() + QStringLiteral("/config");
    const QString outDir = temp.path() + QStringLiteral("/out");
    QDir().mkpath(configDir);
    QDir().mkpath(outDir);

    applyApplicationLook(app);
    ScriptedDialogs::installNew();
    resetProgramEndForTest();

    const QString only = parser.value(onlyOpt);
    auto wanted = [&only](const QString &name) { return only.isEmpty() || name.contains(only); };
    if (parser.isSet(growthOpt))
        return runGrowth(options, wanted);

    if (!QFile::exists(databasePath())) {
        QElapsedTimer t;
        t.start();
        QString error;
        GeneratedCounts c;
        if (!generateDatabaseFile(databasePath(), gen, &c, &error)) {
            std::fprintf(stderr, "data generator: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("data: factor %g, %lld products, %lld purchases, %lld sales, %lld customers "
                    "(made in %.0f ms)\n",
                    gen.factor, static_cast<long long>(c.products), static_cast<long long>(c.purchases),
                    static_cast<long long>(c.sales), static_cast<long long>(c.customers), msSince(t));
    } else {
        std::printf("data: %s as it is\n", qPrintable(databasePath()));
    }
    std::printf("runs: median of %d after a warm-up; platform %s\n", options.runs,
                qPrintable(QGuiApplication::platformName()));
    std::fflush(stdout);

    if (database().open(databasePath()) != Database::OpenResult::Opened) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(databasePath()));
        return 1;
    }

    auto run = [&](const Measure &m) {
        if (wanted(m.name))
            runMeasure(m, options);
    };

    runListLines(options, wanted);
    runDashboardLines(options, wanted);
    if (wanted(QStringLiteral("year chart"))) {
        YearChartWindow window(StatisticsMode::Sales, QDate::currentDate().year(), nullptr);
        window.show();
        QApplication::processEvents();
        run(yearChartMeasure(window));
    }
    if (wanted(QStringLiteral("follow-up list"))) {
        FollowUpWindow window(nullptr);
        window.show();
        QApplication::processEvents();
        run(followUpMeasure(window));
    }
    if (wanted(QStringLiteral("sort"))) {
        SalesListWindow window(nullptr);
        window.findChild<QCheckBox *>(QStringLiteral("显示全部"))->click();
        window.show();
        QApplication::processEvents();
        run(sortMeasure(window));
    }
    run(exportMeasure(outDir));
    if (wanted(QStringLiteral("print"))) {
        SalesListWindow window(nullptr);
        window.findChild<QCheckBox *>(QStringLiteral("显示全部"))->click();
        window.show();
        QApplication::processEvents();
        run(printMeasure(window, outDir));
    }
    database().close();
    if (wanted(QStringLiteral("start-up"))) {
        run(startupMeasure(home, configDir));
        runStartupByFactor(home, configDir, gen.factor, options);
    }
    if (wanted(QStringLiteral("peak memory"))) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MOQUAN_HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configDir);
        runPeakMemory(env, gen.factor);
    }
    if (parser.isSet(sharedOpt) && !runShared(options, wanted))
        return 1;
    if (parser.isSet(idleOpt))
        runIdle(home, configDir, std::max(1, parser.value(idleSecondsOpt).toInt()));
    else if (only.isEmpty())
        std::printf("idle CPU: not measured (it takes a minute): add --idle\n");

    return 0;
}
