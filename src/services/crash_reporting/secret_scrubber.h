#pragma once

#include <QString>
#include <QStringList>

// Makes a text fit for a crash report: purchase links lose their token, addresses lose their
// query, fragment and user part (signed download addresses and tokens live there), values of
// token-, key- and password-like fields become "[Filtered]", every text in `secrets` is
// replaced, and the user's home folder becomes "~" (it names the user).
QString scrubSecrets(QString text, const QStringList& secrets = {});
