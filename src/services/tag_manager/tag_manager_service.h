#pragma once

#include "base/service_registry.h"
#include "services/tag_manager/track_tags.h"

#include <QCoroTask>
#include <QString>
#include <optional>

// Has the tags and the cover written into converted tracks by the tagger program.
class TagManagerService : public Service
{
    Q_OBJECT
public:
    using Service::Service;

    // Writes the tags into the audio file. A tagger that is missing, cannot start or fails
    // raises (logged as well): a file without its tags is no finished track. The cover is
    // copied next to the file as "folder.jpg" before the call first returns, so the cover's
    // folder may be deleted while the tagger still runs.
    virtual QCoro::Task<> writeTags(QString audioPath, TrackTags tags, std::optional<QString> coverPath) = 0;

    // The installed tagger, installed first if needed; none when that fails.
    virtual std::optional<QString> getExecutablePath() = 0;
};
