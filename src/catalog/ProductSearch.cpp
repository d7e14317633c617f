/*
 * Helpers without widgets for the product lists. leadingNumber and quickSearchColumn choose the
 * column a quick search reads, and likeContainsPattern makes a literal LIKE pattern. The
 * ProductListing factories choose what a list shows. The row cells and the totals texts take their
 * amounts from money::amounts. The low-stock rule and the parser of numbers typed into the list
 * complete the file.
 */
#include "catalog/ProductSearch.h"

#include "store/Money.h"

#include "listtools/SortRule.h"

#include <cmath>

namespace moquan {

// ---- Quick product search --------------------------------------------------

double leadingNumber(const QString &text)
{
    // Example: " -12.5ab" skips the blank, keeps "-", then takes "12.5", stops at "a" and gives
    // -12.5; "1.2.3" stops at the second point and gives 1.2.
    int i = 0;
    const int n = int(text.size());
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    QString digits;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        digits += text[i++];
    bool point = false;
    bool any = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
            any = true;
        } else if (c == QLatin1Char('.') && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    // A sign alone, a point alone or no digits at all (such as "+" or "abc") gives 0.
    if (!any)
        return 0;
    // A trailing point is dropped, so "7." is read as "7".
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    return digits.toDouble();
}

QuickSearchColumn quickSearchColumn(const QString &text)
{
    // A whole part other than 0.
    return std::fabs(leadingNumber(text)) >= 1 ? QuickSearchColumn::ProductNumber
                                               : QuickSearchColumn::QuickCode;
}

QString likeContainsPattern(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    // Example: "50%_a" becomes "%50\%\_a%", so the typed percent sign and underscore match only
    // themselves.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// ---- What a product list lists ----------------------------------------------

ProductListing ProductListing::filtered(StockFilter filter)
{
    switch (filter) {
    case StockFilter::InStock:
        return {Kind::InStock, {}, {}, {}};
    case StockFilter::BelowZero:
        return {Kind::BelowZero, {}, {}, {}};
    // None falls through to newest().
    case StockFilter::None:
        break;
    }
    return newest();
}

ProductListing ProductListing::ofTreeNode(const QString &node, const QString &parent)
{
    // A non-empty parent makes it a category node: the parent is the brand and the node is the
    // category.
    if (!parent.isEmpty())
        return ofCategory(parent, node);
    if (!node.isEmpty())
        return ofBrand(node);
    return newest();
}

// ---- Product list rows -----------------------------------------------------

ListCell stockValueCell(money::Amount price, qint64 stock)
{
    return ListCell::money(money::amounts(price, stock).amount);
}

ListCell stockNetValueCell(money::Amount price, qint64 stock)
{
    return ListCell::money(money::amounts(price, stock).netAmount);
}

std::array<ListCell, ProductListColumnCount> productListRowCells(ProductListEntry &&e)
{
    // Both amounts and the price come from a single money::amounts call, so the cells of the row
    // agree with each other.
    const money::RowAmounts a = money::amounts(e.price, e.stock);
    return {ListCell(std::move(e.name)),    ListCell(std::move(e.number)),
            ListCell::money(a.price),       ListCell::money(a.amount),
            ListCell::money(a.net),         ListCell::money(a.netAmount),
            ListCell::integer(e.days),      ListCell::integer(e.stock),
            ListCell(std::move(e.category))};
}

std::array<ListCell, ProductListColumnCount> productListRowCells(const ProductListEntry &e)
{
    // The const form copies the entry and hands the copy to the overload that moves its texts.
    return productListRowCells(ProductListEntry(e));
}

QStringList productListCells(const ProductListEntry &e)
{
    QStringList texts;
    for (const ListCell &cell : productListRowCells(e))
        texts.append(cell.text());
    return texts;
}

QString stockTotalText(const ProductTotals &t)
{
    // The stock total is written with no decimals, so 12 shows as "总进货数量:12".
    return QStringLiteral("总进货数量:") + QString::number(t.stock, 'f', 0);
}

QString valueTotalText(const ProductTotals &t)
{
    return money::totalLine(QStringLiteral("总进货金额"), t.value);
}

QString netTotalText(const ProductTotals &t)
{
    return money::totalLine(QStringLiteral("总净额"), t.net);
}

// ---- Low stock -------------------------------------------------------------

bool isLowStock(qint64 stock, qint64 alertLevel) { return alertLevel > 0 && stock <= alertLevel; }

QString lowStockNote()
{
    // Built once, so every short row shares the same text.
    static const QString note = QStringLiteral("库存不足：库存已不高于警戒库存，该进货了");
    return note;
}

// ---- Corrections in the list -----------------------------------------------

bool parseCorrectionNumber(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    // An empty or blank text succeeds as 0.
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    int i = 0;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-'))
        i = 1;
    // A sign with nothing after it, such as "-", is refused.
    if (i >= t.size())
        return false;
    // Only digits may follow the sign, so "1 2", "1.5" and "1e3" are refused.
    for (int k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    // Stock and days are 32-bit in the book.
    if (!ok || v > 2147483647LL || v < -2147483648LL)
        return false;
    *value = v;
    return true;
}

} // namespace moquan
