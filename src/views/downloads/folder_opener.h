#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Shows a folder in the desktop's file manager. `failed` runs when the folder is missing or no
// file manager takes it; `context` going away drops the call.
void openInFileManager(const QString& folder, QObject* context, std::function<void()> failed);
