#pragma once

#include "services/tag_manager/tag_manager_service.h"

class TagManagerServiceImpl : public TagManagerService
{
    Q_OBJECT
public:
    // dataFolder: where the tagger is installed; empty means the program's data folder.
    explicit TagManagerServiceImpl(QString dataFolder = {}, QObject* parent = nullptr);

    QCoro::Task<> writeTags(QString audioPath, TrackTags tags, std::optional<QString> coverPath) override;
    std::optional<QString> getExecutablePath() override;

    // The asset's name inside the program and the installed file's name.
    static QString assetPath();
    static QString installedName();
    // The tagger a package installed beside the program (<prefix>/libexec/zavro-downloader/),
    // or empty.
    static QString packagedPath();

private:
    QString dataFolder() const;

    QString m_dataFolder;
};
