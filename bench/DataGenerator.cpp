/*
 * Fills a database with a made-up seller's book that a seed, factor and last day fully decide,
 * because every random draw comes from one splitmix64 stream in a fixed order. generateData checks
 * its preconditions and plans the row counts. It then builds a Book holding the stream, the day
 * range and each day's text. Inside one transaction it writes brands and categories, plans
 * products in memory, and writes customers, purchases and sales, each of which adds to or takes
 * from a planned product's stock. Products go in after that, followed by memos and courses.
 * Adding, removing or reordering any draw changes every row after it for the same seed.
 */
#include "bench/DataGenerator.h"

#include "catalog/QuickCode.h"
#include "store/Database.h"
#include "store/DateText.h"
#include "store/Money.h"

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace moquan {

namespace {

// The sizes of factor 1: a busy seller's ten years.
constexpr qint64 kProducts = 10000;
constexpr qint64 kPurchases = 200000;
constexpr qint64 kSales = 200000;
constexpr qint64 kCustomers = 5000;
constexpr qint64 kMemos = 300;
constexpr qint64 kCourses = 200;
// firstDay is counted back this many years from the last day, plus one day, so the range ends on
// the last day.
constexpr int kYears = 10;
constexpr int kCategoriesPerBrand = 5;
// One product in this many is sold but never bought in (sold ahead of a
// delivery), so the book has some stock below zero, as real books do.
constexpr int kPresoldEvery = 100;

// splitmix64: small, fast and the same on every platform and library (the
// standard distributions are not), so a seed always gives the same book.
class Random {
public:
    // The seed is the whole state: two generators with one seed give the same sequence.
    explicit Random(quint64 seed) : state_(seed) {}
    quint64 next()
    {
        // The state advances by a fixed odd step. The output is that state mixed by shifts and
        // multiplications, so consecutive outputs look unrelated.
        quint64 z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 <= n < bound.
    qint64 below(qint64 bound)
    {
        // Takes the high 64 bits of the 128-bit product of a draw and bound, which maps the draw
        // onto [0, bound) without a division. For example, a draw of 2^63 with bound 10 gives 5.
        // The range only holds for a positive bound.
        return qint64((static_cast<unsigned __int128>(next()) * quint64(bound)) >> 64);
    }
    // Both ends are included: between(19, 2999) draws below(2981) and adds 19.
    qint64 between(qint64 low, qint64 high) { return low + below(high - low + 1); }
    // Keeps the top 53 bits and scales them by 2^-53, giving an evenly spaced value in [0, 1) at
    // full double precision.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    template <class T, std::size_t N> const T &pick(const T (&items)[N]) { return items[below(N)]; }
    // An index in [0, n) with the lower ones more likely: a few products and
    // customers make most of the trade.
    qint64 skewed(qint64 n) { return std::min<qint64>(n - 1, qint64(std::pow(unit(), 1.6) * double(n))); }

private:
    quint64 state_;
};

const char16_t *const kBrands[] = {u"天颜", u"碧泉", u"雪莲", u"华美", u"康宁", u"玉露",
                                   u"清源", u"金桂", u"紫荆", u"丹青", u"海韵", u"松风"};
const char16_t *const kCategoryWords[] = {u"护肤", u"彩妆", u"营养", u"洗护", u"香氛", u"保健",
                                          u"厨具", u"净水", u"个护", u"美发", u"口腔", u"家清"};
const char16_t *const kAdjectives[] = {u"玫瑰", u"薰衣草", u"绿茶", u"人参", u"珍珠", u"芦荟",
                                       u"蜂蜜", u"燕窝", u"雪莲", u"灵芝", u"葡萄籽", u"柠檬",
                                       u"竹炭", u"海藻", u"橄榄", u"樱花", u"百合", u"山茶",
                                       u"深层", u"水润", u"亮白", u"修护", u"紧致", u"清爽"};
const char16_t *const kNouns[] = {u"精华液", u"保湿霜", u"洁面乳", u"爽肤水", u"面膜", u"眼霜",
                                  u"乳液", u"防晒霜", u"洗发水", u"护发素", u"沐浴露", u"牙膏",
                                  u"口红", u"粉底液", u"香水", u"蛋白粉", u"维生素片", u"钙片",
                                  u"鱼油", u"净水滤芯", u"不粘锅", u"洗洁精", u"洗衣液", u"护手霜"};
const char16_t *const kSizes[] = {u"30ml", u"50ml", u"100ml", u"150g", u"200g", u"60粒",
                                  u"120粒", u"礼盒装", u"家庭装", u"旅行装"};
const char16_t *const kSurnames[] = {u"王", u"李", u"张", u"刘", u"陈", u"杨", u"黄", u"赵",
                                     u"吴", u"周", u"徐", u"孙", u"马", u"朱", u"胡", u"郭",
                                     u"何", u"高", u"林", u"罗", u"郑", u"梁", u"谢", u"宋",
                                     u"唐", u"许", u"韩", u"冯", u"邓", u"曹", u"彭", u"曾"};
const char16_t *const kGivenChars[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"强", u"磊",
                                       u"军", u"洋", u"勇", u"艳", u"杰", u"娟", u"涛", u"明",
                                       u"超", u"秀", u"霞", u"平", u"刚", u"桂", u"英", u"华",
                                       u"玉", u"兰", u"红", u"梅", u"建", u"国", u"春", u"燕"};
const char16_t *const kJobs[] = {u"教师", u"医生", u"护士", u"会计", u"个体", u"公务员",
                                 u"工人", u"销售", u"退休", u"学生", u"自由职业", u"工程师"};
const char16_t *const kPlaces[] = {u"东城区", u"西城区", u"南湖路", u"北苑", u"新华街",
                                   u"人民路", u"解放路", u"建设路", u"中山路", u"和平里"};
const char16_t *const kOpinions[] = {u"效果很好", u"下次还要", u"包装精美", u"味道偏重",
                                     u"用着舒服", u"送给母亲", u"帮朋友买的", u"希望有优惠"};
const char16_t *const kTopics[] = {u"拜访顾客", u"进货", u"月底对账", u"产品说明会", u"团队例会",
                                   u"生日问候", u"回访", u"培训", u"新品试用", u"节日促销"};
const char16_t *const kSpeakers[] = {u"王老师", u"李经理", u"张总监", u"陈讲师", u"刘顾问",
                                     u"赵主任"};

QString s(const char16_t *text) { return QString::fromUtf16(text); }

qint64 scaled(qint64 count, double factor)
{
    // Rounds to the nearest count but never below one, so every table gets a row: 10 000 × 0.00001
    // rounds to 0 and becomes 1.
    return std::max<qint64>(1, qint64(std::llround(double(count) * factor)));
}

// A prepared INSERT, bound column by column and run once per row.
class Insert {
public:
    // When preparing fails, the statement stays null and the message is kept. Every later run then
    // returns false, and error() still gives this message.
    Insert(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            error_ = QString::fromUtf8(sqlite3_errmsg(db));
    }
    ~Insert() { sqlite3_finalize(stmt_); }
    Insert(const Insert &) = delete;
    Insert &operator=(const Insert &) = delete;

    Insert &text(const QByteArray &utf8)
    {
        // Placeholders are numbered from 1 and filled in call order, so each chain of binds must
        // follow the column list of the SQL. SQLITE_TRANSIENT makes SQLite copy the bytes, so the
        // temporary UTF-8 made by text(QString) may go away straight after.
        sqlite3_bind_text(stmt_, ++column_, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert &text(const QString &t) { return text(t.toUtf8()); }
    Insert &integer(qint64 v)
    {
        sqlite3_bind_int64(stmt_, ++column_, v);
        return *this;
    }
    Insert &money(money::Amount v)
    {
        // Amounts are bound as the double their stored form gives, not as text.
        sqlite3_bind_double(stmt_, ++column_, v.toStored());
        return *this;
    }
    Insert &null()
    {
        sqlite3_bind_null(stmt_, ++column_);
        return *this;
    }
    bool run()
    {
        // Resets the column first, so the next row binds from parameter 1 even after a failed or
        // unprepared run.
        column_ = 0;
        if (!stmt_)
            return false;
        const int rc = sqlite3_step(stmt_);
        // Resetting right after the step lets the same prepared statement take the next row. The
        // bindings stay in place, but each writer binds every column anew.
        sqlite3_reset(stmt_);
        if (rc != SQLITE_DONE) {
            // The message is read from the connection that owns the statement.
            error_ = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
            return false;
        }
        return true;
    }
    QString error() const { return error_; }

private:
    sqlite3_stmt *stmt_ = nullptr;
    int column_ = 0;
    QString error_;
};

// A product as planned in memory: purchases and sales change its stock before the product row
// itself is written.
struct Product {
    QByteArray name;
    QByteArray number;
    QByteArray category;
    QByteArray brand;
    money::Amount price;
    // Days of use, a multiple of 15 from 15 to 180.
    qint64 days = 0;
    qint64 stock = 0;
    bool presold = false;
};

// The order number the entry windows suggest: year, month, day, hour, minute
// and second without leading zeros, run together.
QByteArray orderNumber(const QDate &d, Random &rng)
{
    // Hours are drawn from 8 to 21. With no zero padding, year 2021, month 3, day 5, at 9:07:02
    // gives 202135972.
    return QByteArray::number(d.year()) + QByteArray::number(d.month()) + QByteArray::number(d.day())
        + QByteArray::number(rng.between(8, 21)) + QByteArray::number(rng.below(60))
        + QByteArray::number(rng.below(60));
}

// Day numbers (0 = first day of the ten years) for n rows, in date order, so
// ids grow with dates as they do when a seller books day by day.
QVector<int> sortedDays(qint64 n, int span, Random &rng)
{
    // Draws are independent, so several rows can share a day, and some days have none.
    QVector<int> days(n);
    for (int &d : days)
        d = int(rng.below(span));
    std::sort(days.begin(), days.end());
    return days;
}

// The state that the writers share and pass along in order: the random stream, the day range, and
// the brands, categories, products and customers that later tables refer to by name.
struct Book {
    GeneratorOptions options;
    Random rng;
    QDate firstDay;
    int span = 0;
    QVector<QByteArray> dayText; // DateText of each day number
    QStringList brands;
    QList<QPair<QString, QString>> categories; // name, brand
    QVector<Product> products;
    QVector<QByteArray> customers;

    explicit Book(const GeneratorOptions &o)
        : options(o), rng(o.seed),
          firstDay(o.lastDay.addYears(-kYears).addDays(1)),
          span(int(firstDay.daysTo(o.lastDay)) + 1)
    {
        // Each day's text is made once here. Hundreds of thousands of purchase and sales rows then
        // index it instead of formatting a date each time.
        dayText.reserve(span);
        for (int d = 0; d < span; ++d)
            dayText.append(dateText(firstDay.addDays(d)).toUtf8());
    }
    QDate day(int n) const { return firstDay.addDays(n); }
};

bool fail(QString *error, const QString &why)
{
    // Returns false so callers can write `return fail(...)`. A null error pointer only drops the
    // reason.
    if (error)
        *error = why;
    return false;
}

bool writeBrandsAndCategories(sqlite3 *db, Book &b, QString *error)
{
    Insert brand(db, "insert into 品牌 (品牌) values (?)");
    Insert category(db, "insert into 类别 (类别名称,净额比例,所属品牌) values (?,?,?)");
    for (const char16_t *name : kBrands) {
        const QString bn = s(name);
        b.brands << bn;
        if (!brand.text(bn).run())
            return fail(error, brand.error());
        // Each brand carries five of the category words, a different five for
        // neighbouring brands.
        const int first = int(b.brands.size() - 1) * 2;
        for (int k = 0; k < kCategoriesPerBrand; ++k) {
            const QString cn = bn + s(kCategoryWords[(first + k) % std::size(kCategoryWords)]);
            b.categories.append({cn, bn});
            // The net ratio is bound as the text 0.85.
            if (!category.text(cn).text(QStringLiteral("0.85")).text(bn).run())
                return fail(error, category.error());
        }
    }
    return true;
}

void planProducts(Book &b, qint64 count)
{
    b.products.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        // Picks a category evenly from all sixty. The pair's brand names the product and fills its
        // 大类别.
        const auto &[category, brand] = b.categories[b.rng.below(b.categories.size())];
        Product p;
        // The serial number keeps every name unique: rows of other tables refer
        // to products by name.
        p.name = (brand + s(b.rng.pick(kAdjectives)) + s(b.rng.pick(kNouns)) + s(b.rng.pick(kSizes))
                  + QString::number(i + 1) + QStringLiteral("号"))
                     .toUtf8();
        // Product numbers run from 100001 in plan order.
        p.number = QByteArray::number(100001 + i);
        p.category = category.toUtf8();
        p.brand = brand.toUtf8();
        // Prices of 19 to 2 999 yuan; one in five carries a fraction, which
        // the amounts drop.
        p.price = money::Amount::fromYuan(b.rng.between(19, 2999));
        // One product in five gets 0.50 or 0.90 added, with each amount equally likely.
        if (b.rng.chance(0.2))
            p.price += money::Amount::fromCents(b.rng.chance(0.5) ? 50 : 90);
        p.days = 15 * b.rng.between(1, 12);
        // Marks indexes 99, 199, 299 and so on: one product in a hundred.
        p.presold = i % kPresoldEvery == kPresoldEvery - 1;
        b.products.append(std::move(p));
    }
}

bool writeCustomers(sqlite3 *db, Book &b, qint64 count, QString *error)
{
    Insert ins(db, "insert into 顾客 (姓名,性别,顾客卡号,所属部门,身份证,加入日期,职业,生日,"
                   "工作单位,联系电话,家住地址,qq,电子邮件,备注) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Holds every name given so far. A colliding name gets a number from 2 to 99, and if that is
    // taken too the loop draws a whole new name.
    QSet<QString> used;
    b.customers.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        QString name;
        do {
            name = s(b.rng.pick(kSurnames)) + s(b.rng.pick(kGivenChars));
            if (b.rng.chance(0.7))
                name += s(b.rng.pick(kGivenChars));
            // Past the plain names, a number tells two customers of one name
            // apart, as sellers write them.
            if (used.contains(name))
                name += QString::number(b.rng.between(2, 99));
        } while (used.contains(name));
        used.insert(name);
        const QByteArray utf8 = name.toUtf8();
        b.customers.append(utf8);

        // Join dates are spread evenly over the ten years.
        const QDate joined = b.day(int(b.rng.below(b.span)));
        // Days run only to 28, so every month gives a valid date.
        const QDate born(int(b.rng.between(1950, 2000)), int(b.rng.between(1, 12)),
                         int(b.rng.between(1, 28)));
        const bool male = b.rng.chance(0.3);
        ins.text(utf8)
            .text(male ? QStringLiteral("男") : QStringLiteral("女"))
            .text(QStringLiteral("VIP%1").arg(i + 1, 6, 10, QLatin1Char('0')))
            .text(QStringLiteral("第%1部").arg(b.rng.between(1, 9)))
            .text(QStringLiteral("1101%1%2%3")
                      .arg(b.rng.between(10, 99))
                      .arg(born.toString(QStringLiteral("yyyyMMdd")))
                      .arg(b.rng.between(1000, 9999)))
            .text(dateText(joined))
            .text(s(b.rng.pick(kJobs)))
            .text(dateText(born))
            .text(s(b.rng.pick(kPlaces)) + QStringLiteral("第%1工作室").arg(b.rng.between(1, 30)))
            .text(QStringLiteral("13%1").arg(b.rng.between(100000000, 999999999)))
            .text(s(b.rng.pick(kPlaces)) + QStringLiteral("%1号").arg(b.rng.between(1, 300)))
            .text(QString::number(b.rng.between(100000, 999999999)))
            .text(QStringLiteral("c%1@example.com").arg(i + 1));
        // The 备注 column gets an opinion for one customer in ten and empty text otherwise, so every
        // row still binds all fourteen placeholders.
        if (b.rng.chance(0.1))
            ins.text(s(b.rng.pick(kOpinions)));
        else
            ins.text(QByteArray(""));
        if (!ins.run())
            return fail(error, ins.error());
    }
    return true;
}

bool writePurchases(sqlite3 *db, Book &b, qint64 count, QString *error)
{
    Insert ins(db, "insert into 进货 (产品名称,产品编号,进货日期,产品定价,净额,本次进货,进货合计,"
                   "进货净额,备注,进货单号,类别,大类别) values (?,?,?,?,?,?,?,?,?,?,?,?)");
    // Days are drawn and sorted before any product is picked, so ids follow dates.
    const QVector<int> days = sortedDays(count, b.span, b.rng);
    const qint64 n = b.products.size();
    for (const int day : days) {
        qint64 at = b.rng.skewed(n);
        // Presold indexes are a hundred apart, so the next index, wrapping to 0 at the end, is
        // never presold itself. A presold product therefore gets no purchases.
        if (b.products[at].presold)
            at = (at + 1) % n; // never bought in: see kPresoldEvery
        Product &p = b.products[at];
        const qint64 q = b.rng.between(1, 10);
        // The amount columns use the price in whole yuan, while 产品定价 keeps the fraction.
        const money::Amount w = p.price.wholeYuan();
        p.stock += q;
        ins.text(p.name)
            .text(p.number)
            .text(b.dayText[day])
            .money(p.price)
            .money(w.net())
            .integer(q)
            .money(w * q)
            .money((w * q).net())
            .text(b.rng.chance(0.05) ? QStringLiteral("补货").toUtf8() : QByteArray(""))
            .text(orderNumber(b.day(day), b.rng))
            .text(p.category)
            .text(p.brand);
        if (!ins.run())
            return fail(error, ins.error());
    }
    return true;
}

bool writeSales(sqlite3 *db, Book &b, qint64 count, QString *error)
{
    Insert ins(db, "insert into 销售 (购买顾客,购买产品,产品编号,购买日期,预期用至,产品定价,总金额,"
                   "数量,净额,总净额,客户意见,销售单号,类别) values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QVector<int> days = sortedDays(count, b.span, b.rng);
    const qint64 n = b.products.size();
    const qint64 c = b.customers.size();
    // The use-until date of a day and a product's days of use; few distinct
    // pairs, so each is computed once.
    QHash<qint64, QByteArray> useUntil;
    for (const int day : days) {
        // Sales do not skip presold products, so their stock only falls and ends below zero.
        Product &p = b.products[b.rng.skewed(n)];
        const QByteArray &customer = b.customers[b.rng.skewed(c)];
        const qint64 q = b.rng.between(1, 4);
        const money::Amount w = p.price.wholeYuan();
        p.stock -= q;
        // Days of use are at most 180, below 1000, so each day and days-of-use pair gets its own
        // key. Day 42 with 90 days of use gives 42090.
        const qint64 key = qint64(day) * 1000 + p.days;
        auto it = useUntil.find(key);
        if (it == useUntil.end())
            it = useUntil.insert(key, carriedDateText(DateAddDays(QString::fromUtf8(b.dayText[day]),
                                                                 int(p.days)))
                                          .toUtf8());
        ins.text(customer)
            .text(p.name)
            .text(p.number)
            .text(b.dayText[day])
            .text(it.value())
            .money(w)
            .money(w * q)
            .integer(q)
            .money(w.net())
            .money((w * q).net())
            .text(b.rng.chance(0.05) ? s(b.rng.pick(kOpinions)).toUtf8() : QByteArray(""))
            .text(orderNumber(b.day(day), b.rng))
            .text(p.category);
        if (!ins.run())
            return fail(error, ins.error());
    }
    return true;
}

// Products go in last: their stock is what the purchases and sales left.
bool writeProducts(sqlite3 *db, Book &b, QString *error)
{
    Insert ins(db, "insert into 产品 (产品名称,产品编号,产品定价,库存数,警戒库存,类别,大类别,使用天数,"
                   "产品介绍,快速取编号) values (?,?,?,?,?,?,?,?,?,?)");
    // Runs after purchases and sales, so each stock bound here is the sum of its purchases less
    // its sales.
    for (const Product &p : b.products) {
        // The name is decoded once for the product introduction and for quickCode.
        const QString name = QString::fromUtf8(p.name);
        ins.text(p.name)
            .text(p.number)
            .money(p.price)
            .integer(p.stock)
            .integer(b.rng.between(5, 20))
            .text(p.category)
            .text(p.brand)
            .integer(p.days)
            .text(name + QStringLiteral("，") + QString::fromUtf8(p.category)
                  + QStringLiteral("系列，每日使用。"))
            .text(quickCode(name));
        if (!ins.run())
            return fail(error, ins.error());
    }
    return true;
}

bool writeNotes(sqlite3 *db, Book &b, qint64 memos, qint64 courses, QString *error)
{
    Insert memo(db, "insert into 备忘 (主题,内容,时间,发布时间) values (?,?,?,?)");
    for (qint64 i = 0; i < memos; ++i) {
        // Memos cluster in the last year, with a few ahead of the last day.
        const QDate d = b.options.lastDay.addDays(-b.rng.below(365) + 14);
        const QString t = dateText(d);
        memo.text(s(b.rng.pick(kTopics)))
            .text(s(b.rng.pick(kTopics)) + QStringLiteral("：") + QString::fromUtf8(b.customers[b.rng.below(b.customers.size())]))
            .text(t)
            .text(t);
        if (!memo.run())
            return fail(error, memo.error());
    }
    Insert course(db, "insert into 课程 (主题,内容,演讲人,时间,发布时间,文件路径) values (?,?,?,?,?,?)");
    for (qint64 i = 0; i < courses; ++i) {
        // Course dates are spread over the whole range, unlike memos.
        const QString t = dateText(b.day(int(b.rng.below(b.span))));
        course.text(s(b.rng.pick(kCategoryWords)) + QStringLiteral("课程第%1讲").arg(i + 1))
            .text(QStringLiteral("产品知识与顾客服务"))
            .text(s(b.rng.pick(kSpeakers)))
            .text(t)
            .text(t)
            .text(QStringLiteral("\\wav\\"));
        if (!course.run())
            return fail(error, course.error());
    }
    return true;
}

qint64 rowCount(Database &db, const QString &table)
{
    Recordset rs = db.Query(QStringLiteral("select count(*) from %1").arg(table));
    // A query that returns no row gives -1, which generateData treats as not empty and refuses.
    return rs.IsEOF() ? -1 : rs.ReadColByIndex(1).toLongLong();
}

} // namespace

GeneratedCounts plannedCounts(double factor)
{
    GeneratedCounts c;
    // Brands and categories do not scale: 12 brands always give 60 categories, whatever the
    // factor.
    c.brands = std::size(kBrands);
    c.categories = c.brands * kCategoriesPerBrand;
    c.products = scaled(kProducts, factor);
    c.purchases = scaled(kPurchases, factor);
    c.sales = scaled(kSales, factor);
    c.customers = scaled(kCustomers, factor);
    c.memos = scaled(kMemos, factor);
    c.courses = scaled(kCourses, factor);
    return c;
}

bool generateData(Database &db, const GeneratorOptions &options, GeneratedCounts *written,
                  QString *error)
{
    if (!db.isOpen())
        return fail(error, QStringLiteral("数据库没有打开"));
    // The negated test also rejects NaN, which fails every comparison.
    if (!(options.factor > 0) || options.factor > 100)
        return fail(error, QStringLiteral("规模须大于 0、不超过 100"));
    if (!options.lastDay.isValid())
        return fail(error, QStringLiteral("截止日期无效"));
    // Only these four tables must be empty. Brands, categories, memos and courses already present
    // are not checked.
    for (const QString &table : {QStringLiteral("产品"), QStringLiteral("进货"), QStringLiteral("销售"),
                                QStringLiteral("顾客")})
        if (rowCount(db, table) != 0)
            return fail(error, QStringLiteral("数据库里已有数据（%1），不会再填入").arg(table));

    const GeneratedCounts plan = plannedCounts(options.factor);
    Book book(options);
    sqlite3 *h = db.handle();
    // Every write below goes through the raw handle h while this transaction is open. The one
    // commit comes only after all writers succeed.
    Transaction tx(db);
    if (!tx.isActive())
        return fail(error, db.lastError());
    // Categories must exist before planProducts, which picks from them.
    if (!writeBrandsAndCategories(h, book, error))
        return false;
    planProducts(book, plan.products);
    // The order matters. Customers come before sales and notes, which name them. Purchases and
    // sales come before products, whose stock they set. Reordering the calls also changes the
    // random stream.
    if (!writeCustomers(h, book, plan.customers, error)
        || !writePurchases(h, book, plan.purchases, error) || !writeSales(h, book, plan.sales, error)
        || !writeProducts(h, book, error) || !writeNotes(h, book, plan.memos, plan.courses, error))
        return false;
    if (!tx.commit())
        return fail(error, db.lastError());
    // The plan is reported as written, since every planned row has been inserted once the commit
    // succeeds.
    if (written)
        *written = plan;
    return true;
}

bool generateDatabaseFile(const QString &path, const GeneratorOptions &options,
                          GeneratedCounts *written, QString *error)
{
    if (QFileInfo::exists(path))
        return fail(error, QStringLiteral("文件已经存在，不会覆盖：%1").arg(path));
    Database db;
    // Only a newly created file is accepted, so an existing book is never filled.
    if (db.open(path) != Database::OpenResult::Created)
        return fail(error, QStringLiteral("无法创建数据库 %1：%2").arg(path, db.lastError()));
    // A made-up book is made again in seconds, so it need not survive a power
    // cut while it is written; not waiting for the disk saves most of the time.
    db.ExecuteSql(QStringLiteral("PRAGMA synchronous=OFF"));
    // The name and date indexes take rows in random order; a cache that holds
    // them whole keeps SQLite from writing their pages out and back in.
    db.ExecuteSql(QStringLiteral("PRAGMA cache_size=-262144"));
    const bool ok = generateData(db, options, written, error);
    // The database is closed whether or not filling succeeded, then the result is returned.
    db.close();
    return ok;
}

} // namespace moquan
