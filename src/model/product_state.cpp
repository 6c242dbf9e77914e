#include "model/product_state.h"

#include "base/errors.h"

#include <array>

namespace {
constexpr std::array<const char*, 11> kStateNames = {"idle",     "downloading", "downloaded", "paused",
                                                     "pending",  "converting",  "converted",  "finished",
                                                     "canceled", "error",       "inprogress"};
constexpr std::array<const char*, 3> kTypeNames = {"cover", "goodie", "track"};
} // namespace

QString productStateName(ProductState state)
{
    // at() throws std::out_of_range for a value beyond the table.
    return QLatin1String(kStateNames.at(std::size_t(state)));
}

QString productStateText(ProductState state)
{
    return QStringLiteral("ProductState.") + productStateName(state);
}

ProductState productStateFromText(const QString& text, const QString& where)
{
    QString name = text;
    name.remove(QStringLiteral("ProductState."));
    for (std::size_t i = 0; i < kStateNames.size(); ++i) {
        // The index is the enum value: "paused" is found at 3 and gives ProductState(3).
        if (name == QLatin1String(kStateNames[i]))
            return ProductState(i);
    }
    throw FormatError(QStringLiteral("%1 names no state: \"%2\"").arg(where, text));
}

QString downloadTypeName(DownloadType type)
{
    return QLatin1String(kTypeNames.at(std::size_t(type)));
}

QString downloadTypeText(DownloadType type)
{
    return QStringLiteral("DownloadType.") + downloadTypeName(type);
}
