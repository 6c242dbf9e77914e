#pragma once

#include "core/service_registry.h"
#include "model/local/settings.h"

#include <QStringList>
#include <memory>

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
};
