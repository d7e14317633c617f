/*
 * Computes the stock window's rows without widgets: a fresh row per product with a purchase
 * suggestion for short products, the parsing of typed quantities, each row's amounts and cells by
 * mode, the totals, and the question asked before recording. Every amount comes from
 * money::amounts on the row's price, so the cells, the totals and the question agree cent for
 * cent. Selling takes the quantity off the stock and purchasing adds it.
 */
#include "stock/StockSheet.h"

#include "store/Money.h"

#include <QDate>

namespace moquan {

// ---- Low stock ---------------------------------------------------------------

qint64 lowStockTopUp(qint64 stock, qint64 alertLevel)
{
    // The gap to the alert level when isLowStock holds: stock 3 against alert 10 suggests 7, and
    // stock -2 against alert 5 suggests 7.
    return isLowStock(stock, alertLevel) ? alertLevel - stock : 0;
}

// ---- Rows ----------------------------------------------------------------------

QString stockQuantityHeader(StockMode mode)
{
    return mode == StockMode::Selling ? QStringLiteral("销售") : QStringLiteral("进货");
}

QString stockLastHeader(StockMode mode)
{
    return mode == StockMode::Selling ? QStringLiteral("购买人") : QStringLiteral("类别");
}

StockLine stockLine(StockProduct product, StockMode mode, const QString &today)
{
    StockLine line;
    line.price = money::rowPrice(product.price);
    line.date = today;
    if (mode == StockMode::Purchasing) {
        // Suggestions are offered only in purchasing mode and only when a top-up is needed.
        if (const qint64 q = lowStockTopUp(product.stock, product.alertLevel); q > 0)
            line.suggested = q;
    }
    // The product is moved in last, after its stock and alert level were read.
    line.product = std::move(product);
    return line;
}

bool takeSuggestion(StockLine &line)
{
    // A quantity that is present blocks the suggestion even when it is 0, since only presence is
    // tested.
    if (line.quantity || !line.suggested)
        return false;
    line.quantity = line.suggested;
    return true;
}

QString suggestionText(qint64 quantity)
{
    return QStringLiteral("建议 ") + QString::number(quantity);
}

std::optional<qint64> stockQuantity(const QString &text)
{
    qint64 value = 0;
    // Blank text is refused here, before parsing, so it never reads as some number.
    if (text.trimmed().isEmpty() || !parseCorrectionNumber(text, &value))
        return std::nullopt;
    return value;
}

namespace {

// The amounts the row shows: of its quantity, or, without one, of the stock
// in purchasing mode (what the product is worth) and none in selling mode.
std::optional<money::RowAmounts> shownAmounts(const StockLine &line, StockMode mode)
{
    // Presence is tested, so a typed 0 gives zero amounts rather than what the stock is worth.
    if (line.quantity)
        return money::amounts(line.price, *line.quantity);
    if (mode == StockMode::Purchasing)
        return money::amounts(line.price, line.product.stock);
    return std::nullopt;
}

} // namespace

std::optional<money::Amount> stockAmount(const StockLine &line, StockMode mode)
{
    const std::optional<money::RowAmounts> a = shownAmounts(line, mode);
    return a ? std::optional(a->amount) : std::nullopt;
}

std::optional<money::Amount> stockNetAmount(const StockLine &line, StockMode mode)
{
    const std::optional<money::RowAmounts> a = shownAmounts(line, mode);
    return a ? std::optional(a->netAmount) : std::nullopt;
}

qint64 stockAfter(const StockLine &line, StockMode mode)
{
    const qint64 q = line.quantity.value_or(0);
    // Stock 10 with quantity 3 gives 7 when selling and 13 when purchasing. With no quantity it
    // gives 10.
    return mode == StockMode::Selling ? line.product.stock - q : line.product.stock + q;
}

std::array<ListCell, StockColumnCount> stockCells(const StockLine &line, StockMode mode)
{
    const std::optional<money::RowAmounts> a = shownAmounts(line, mode);
    const StockProduct &p = line.product;
    // Cells follow StockColumn's order. The net column is the per-unit net of the price, from a
    // quantity of 0, whatever was typed.
    return {p.name,
            p.number,
            ListCell::money(line.price),
            a ? ListCell::money(a->amount) : ListCell(),
            ListCell::money(money::amounts(line.price, 0).net),
            a ? ListCell::money(a->netAmount) : ListCell(),
            ListCell::integer(p.days),
            ListCell::integer(stockAfter(line, mode)),
            line.quantity ? ListCell::integer(*line.quantity) : ListCell(),
            line.date,
            mode == StockMode::Selling ? line.buyer : p.category};
}

QString stockTodayText()
{
    const QDate d = QDate::currentDate();
    // No zero padding: 5 March 2011 gives "2011-3-5".
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

StockTotals stockTotals(const QList<StockLine> &lines)
{
    StockTotals t;
    // Only the rows with a quantity: the totals say what 进货 or 销售 will
    // record, as its question does, not what the stock of the other rows is
    // worth.
    for (const StockLine &line : lines) {
        if (!line.quantity)
            continue;
        const money::RowAmounts a = money::amounts(line.price, *line.quantity);
        // Counted as a double, as SalesTotals does, while the amounts stay exact money.
        t.quantity += double(*line.quantity);
        t.amount += a.amount;
        t.net += a.netAmount;
    }
    return t;
}

QString stockQuantityText(const StockTotals &t)
{
    // Zero decimals, so the quantity shows as a whole number.
    return QStringLiteral("总数量:") + QString::number(t.quantity, 'f', 0);
}

QString stockAmountText(const StockTotals &t)
{
    return money::totalLine(QStringLiteral("总金额"), t.amount);
}

QString stockNetText(const StockTotals &t)
{
    return money::totalLine(QStringLiteral("总净额"), t.net);
}

QString stockBatchQuestion(const StockBatch &batch, StockMode mode)
{
    // The rows fill %1, then one call fills %2 and %3 together, so a % in either text is not read
    // as a marker.
    return QStringLiteral("将记录 %1 条%2，合计 %3，确定吗？")
        .arg(batch.rows)
        .arg(mode == StockMode::Selling ? QStringLiteral("销售") : QStringLiteral("进货"),
             money::text(batch.amount));
}

} // namespace moquan
