#pragma once

#include "core/service_registry.h"
#include "model/album_model.h"
#include "model/local/settings.h"

#include <QStringList>
#include <memory>
#include <vector>

// Owns the local store: the settings record and the history of the download queue.
class DatabaseService : public Service
{
    Q_OBJECT
public:
    using Service::Service;

    // The current record, shared by every part of the program; null until first read.
    std::shared_ptr<Settings> settings;

    virtual QCoro::Task<std::shared_ptr<Settings>> getSettings() = 0;
    virtual QCoro::Task<Settings> getDefaultSettings() = 0;
    virtual QCoro::Task<> upgradeSettings() = 0;
    virtual QCoro::Task<> saveSettings() = 0;

    // The history as the JSON texts of its albums, in queue order.
    virtual QCoro::Task<QStringList> getHistoryAlbumTexts() = 0;
    virtual QCoro::Task<> saveHistoryAlbumTexts(QStringList albumTexts) = 0;

    // The history as albums, in queue order; an album that cannot be read fails the whole
    // history with FormatError naming it.
    virtual QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> getHistory() = 0;
    // Stores the whole download queue as the history.
    virtual QCoro::Task<> saveHistory(std::vector<std::shared_ptr<AlbumModel>> albums) = 0;
};
