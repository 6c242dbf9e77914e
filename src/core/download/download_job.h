#pragma once

#include "model/product_state.h"

#include <QString>
#include <memory>
#include <optional>

struct AlbumModel;

// A request to fetch one file. Made by the download service; the engine never changes it and
// never looks into the album.
struct DownloadJob
{
    QString url;
    QString path; // final path; the transfer goes to path + ".partial" first
    DownloadType type = DownloadType::track;
    std::shared_ptr<AlbumModel> album;
    std::optional<QString> id; // track id, goodie id in decimal, none for a cover
};
