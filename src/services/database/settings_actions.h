#pragma once

#include "model/naming_templates.h"
#include "services/database/database_service.h"

#include <QCoroTask>
#include <memory>

// Changes of the settings page that do more than store a value. Each one stores and saves the
// settings record only when the change itself succeeded.

// Starts the program with the user's session (or stops doing so) and stores openWithOS. When
// the operating system refuses, the failure is logged and the setting keeps its value; gives
// whether the change was made.
QCoro::Task<bool> setOpenWithOS(std::shared_ptr<DatabaseService> database, bool enabled,
                                QString executablePath);

// Stores both naming templates when checkNamingTemplates() accepts them; else leaves the
// settings alone and gives the problem.
QCoro::Task<NamingCheck> saveNamingTemplates(std::shared_ptr<DatabaseService> database,
                                             QString directoryTemplate, QString fileTemplate);

// Puts the default naming templates back and saves them.
QCoro::Task<> restoreDefaultNamingTemplates(std::shared_ptr<DatabaseService> database);
