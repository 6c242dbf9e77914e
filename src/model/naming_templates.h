#pragma once

#include "model/album_model.h"

#include <QList>
#include <QString>
#include <QStringList>

// Checking and previewing naming templates a user types, before they are stored.

// A placeholder a template may hold and the catalog key of its name on screen.
struct NamingField
{
    QString placeholder; // "#track_number#"
    QString labelKey;    // "settings_track_number"
};

// Every placeholder, in the order a screen offers them.
const QList<NamingField>& namingFields();

struct NamingCheck
{
    enum class Problem {
        none,
        // `detail` holds the placeholder that is not one of namingFields().
        unknownPlaceholder,
        // Tracks would not be told apart: `detail` holds the file two tracks would share.
        sameFileForTwoTracks,
    };
    Problem problem = Problem::none;
    QString detail;
    bool ok() const { return problem == Problem::none; }
};

// Whether the pair of templates can be used. Tracks are told apart by their disc and number,
// so the two templates together must hold #track_number# and #track_disc#: titles alone repeat
// (an "Intro" on each disc, two versions of one song).
NamingCheck checkNamingTemplates(const QString& directoryTemplate, const QString& fileTemplate);

struct NamingTemplates
{
    QString directoryTemplate;
    QString fileTemplate;
};

// The stored pair as far as it can be used: a missing template, or the one that makes the pair
// fail the check, is replaced by its default; both when neither alone explains the failure.
NamingTemplates usableNamingTemplates(const std::optional<QString>& directoryTemplate,
                                      const std::optional<QString>& fileTemplate);

// An album of two discs of two tracks each, with a work, a version and a title that repeats,
// for previews.
AlbumModel namingSampleAlbum();

// The paths the sample album's tracks would get below baseFolder ("/" only), in track order.
// Nothing is created on disk.
QStringList previewNamingTemplates(const QString& directoryTemplate, const QString& fileTemplate,
                                   const QString& baseFolder);
