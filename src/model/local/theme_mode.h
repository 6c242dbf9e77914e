#pragma once

#include <QString>

enum class ThemeMode { System, Light, Dark };

inline QString themeModeText(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::System:
        return QStringLiteral("ThemeMode.system");
    case ThemeMode::Light:
        return QStringLiteral("ThemeMode.light");
    case ThemeMode::Dark:
        return QStringLiteral("ThemeMode.dark");
    }
    return QStringLiteral("ThemeMode.system");
}
