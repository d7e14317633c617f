#include "stock/StockSheet.h"

#include "stock/StockStore.h"
#include "store/Money.h"

#include <QDate>

namespace moquan {

// ---- Low stock ---------------------------------------------------------------

qint64 lowStockTopUp(qint64 stock, qint64 alertLevel)
{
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
    line.price = money::whole(product.price);
    line.date = today;
    if (mode == StockMode::Purchasing) {
        if (const qint64 q = lowStockTopUp(product.stock, product.alertLevel); q > 0)
            line.suggested = q;
    }
    line.product = std::move(product);
    return line;
}

bool takeSuggestion(StockLine &line)
{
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
    if (text.trimmed().isEmpty() || !parseCorrectionNumber(text, &value))
        return std::nullopt;
    return value;
}

double stockPricedAt(const StockLine &line) { return money::whole(line.price); }

std::optional<double> stockAmount(const StockLine &line, StockMode mode)
{
    if (line.quantity)
        return stockPricedAt(line) * double(*line.quantity);
    if (mode == StockMode::Purchasing)
        return stockPricedAt(line) * double(line.product.stock);
    return std::nullopt;
}

std::optional<double> stockNetAmount(const StockLine &line, StockMode mode)
{
    const std::optional<double> amount = stockAmount(line, mode);
    if (!amount)
        return std::nullopt;
    return money::net(*amount);
}

qint64 stockAfter(const StockLine &line, StockMode mode)
{
    const qint64 q = line.quantity.value_or(0);
    return mode == StockMode::Selling ? line.product.stock - q : line.product.stock + q;
}

std::array<ListCell, StockColumnCount> stockCells(const StockLine &line, StockMode mode)
{
    const std::optional<double> amount = stockAmount(line, mode);
    const StockProduct &p = line.product;
    return {p.name,
            p.number,
            ListCell::money(line.price),
            amount ? ListCell::money(*amount) : ListCell(),
            ListCell::money(money::net(stockPricedAt(line))),
            amount ? ListCell::money(money::net(*amount)) : ListCell(),
            ListCell::integer(p.days),
            ListCell::integer(stockAfter(line, mode)),
            line.quantity ? ListCell::integer(*line.quantity) : ListCell(),
            line.date,
            mode == StockMode::Selling ? line.buyer : p.category};
}

QString stockTodayText()
{
    const QDate d = QDate::currentDate();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

StockTotals stockTotals(const QList<StockLine> &lines, StockMode mode)
{
    StockTotals t;
    for (const StockLine &line : lines) {
        t.quantity += double(line.quantity.value_or(0));
        if (const std::optional<double> amount = stockAmount(line, mode)) {
            t.amount += *amount;
            t.net += money::net(*amount);
        }
    }
    return t;
}

QString stockQuantityText(const StockTotals &t)
{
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
    return QStringLiteral("将记录 %1 条%2，合计 %3，确定吗？")
        .arg(batch.rows)
        .arg(mode == StockMode::Selling ? QStringLiteral("销售") : QStringLiteral("进货"),
             money::text(batch.amount));
}

} // namespace moquan
