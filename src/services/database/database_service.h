#pragma once

#include "base/service_registry.h"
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

    // The history as albums, in queue order. An album that cannot be read is set aside: logged,
    // left out, and kept in the stored history. A history of the wrong shape fails with
    // FormatError. Until the read has succeeded, saveHistory() writes nothing: the queue does
    // not hold the stored albums yet, and a save would drop them from the store.
    virtual QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> getHistory() = 0;
    // Stores the whole download queue as the history. Only albums that are new to the history or
    // were marked changed since the last save are serialised again. A save that adds, removes
    // or reorders albums is the user's decision or a new purchase: it is done once the store
    // file holds it (or its write has failed, which the store reports); other saves are written
    // within the store's interval.
    virtual QCoro::Task<> saveHistory(std::vector<std::shared_ptr<AlbumModel>> albums) = 0;
    // An album's fields or items changed: the next saveHistory serialises it again.
    virtual void markAlbumChanged(const AlbumModel* album) { Q_UNUSED(album) }

    // The awaiting queue: albums taken in from a purchase and waiting for the user's choices,
    // kept under a key of their own only while there are any, so that a purchase shown but not
    // yet added survives a crash (its link is used up). Read once at start, before any intake;
    // until then saveAwaiting() writes nothing, so the stored albums cannot be dropped.
    virtual QCoro::Task<std::vector<std::shared_ptr<AlbumModel>>> getAwaiting() { co_return {}; }
    // Stores the queue as it is now, before the first suspension. Durable: done once the store
    // file holds it (false when its write failed, which the store reports).
    virtual QCoro::Task<bool> saveAwaiting(std::vector<std::shared_ptr<AlbumModel>> albums, bool durable)
    {
        Q_UNUSED(albums)
        Q_UNUSED(durable)
        co_return true;
    }

    // A link handed over by another start, kept as the settings' lastToken until its intake has
    // ended: true once the store file holds it, so that a crash before the intake leaves it for
    // the next start.
    virtual QCoro::Task<bool> keepLink(QString token)
    {
        Q_UNUSED(token)
        co_return false;
    }
    // The intake of `token` has ended: a later start does not take it in again.
    virtual void forgetLink(QString token) { Q_UNUSED(token) }

    // Settings that were stored with values of the wrong type are in use with defaults in their
    // place, and are not written back until the user saves them.
    virtual bool holdsSettingsBack() const { return false; }
    // Why the store cannot keep changes, or none.
    virtual std::optional<QString> storeFailure() const { return std::nullopt; }

Q_SIGNALS:
    // The store file cannot be written, for a cause not reported since its last good write.
    void storeWriteFailed(const QString& cause);
};
