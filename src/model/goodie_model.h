#pragma once

#include "model/product_state.h"
#include "shop/purchase_records.h"

#include <QString>
#include <optional>

// One bonus file (a booklet) of an album in a queue. Its map is part of the stored history.
struct GoodieModel
{
    std::optional<qint64> id;
    std::optional<qint64> fileFormatId;
    std::optional<QString> name;
    std::optional<QString> description; // the file name and the label when present
    std::optional<QString> url;
    std::optional<QString> originalUrl;
    std::optional<QString> size = QString(); // bytes in decimal once stored
    ProductState currentState = ProductState::idle;

    static GoodieModel fromGoodie(const Goodie& goodie);

    OrderedJson toMap() const;
    QString toJson() const;
    // Fails with FormatError naming the key path; `path` says where the map sits.
    static GoodieModel fromMap(const OrderedJson& map, const QString& path = {});
    static GoodieModel fromJson(const QString& text);

    bool operator==(const GoodieModel&) const = default;
};
