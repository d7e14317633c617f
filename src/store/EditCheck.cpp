#include "store/EditCheck.h"

#include "store/Database.h"
#include "store/SqlDialect.h"

#include <QStringList>
#include <algorithm>

namespace moquan {

QString changedMeanwhileText(const FieldTexts &read, const FieldTexts &stored)
{
    QStringList lines{kChangedMeanwhile + QStringLiteral("。现在保存的是：")};
    for (const auto &field : stored) {
        // A named pair, not a structured binding: clang 14 (the fuzz build)
        // cannot capture a binding in a lambda.
        const QString &word = field.first;
        const QString &value = field.second;
        const auto shown = std::find_if(read.cbegin(), read.cend(),
                                        [&word](const auto &f) { return f.first == word; });
        if (shown != read.cend() && shown->second == value)
            continue;
        lines << QStringLiteral("%1：%2").arg(word, value.isEmpty() ? QStringLiteral("（空）") : value);
    }
    return lines.join(QLatin1Char('\n'));
}

QString heldRow(const Database &db, const QString &select)
{
    return select + QString::fromUtf8(db.dialect().lockRows);
}

} // namespace moquan
