#pragma once

#include "views/theme/theme_manager.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The active colour table as typed properties, so that QML binds to `Theme.colors.primary`
// and a change of the table updates every binding. One property per colour role.
class ThemeColors : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed)
    Q_PROPERTY(QColor btnNumber READ btnNumber NOTIFY changed)
    Q_PROPERTY(QColor thirdText READ thirdText NOTIFY changed)
    Q_PROPERTY(QColor pathArea READ pathArea NOTIFY changed)
    Q_PROPERTY(QColor pathBorderArea READ pathBorderArea NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor settingTrackBorder READ settingTrackBorder NOTIFY changed)
    Q_PROPERTY(QColor pageBackground READ pageBackground NOTIFY changed)
    Q_PROPERTY(QColor albumContent READ albumContent NOTIFY changed)
    Q_PROPERTY(QColor btn READ btn NOTIFY changed)
    Q_PROPERTY(QColor btnIcon READ btnIcon NOTIFY changed)
    Q_PROPERTY(QColor btnSelected READ btnSelected NOTIFY changed)
    Q_PROPERTY(QColor btnSelectedIcon READ btnSelectedIcon NOTIFY changed)
    Q_PROPERTY(QColor btnRetry READ btnRetry NOTIFY changed)
    Q_PROPERTY(QColor btnSecondary READ btnSecondary NOTIFY changed)
    Q_PROPERTY(QColor btnBorder READ btnBorder NOTIFY changed)
    Q_PROPERTY(QColor badge READ badge NOTIFY changed)
    Q_PROPERTY(QColor badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QColor selectedBorder READ selectedBorder NOTIFY changed)
    Q_PROPERTY(QColor scaffoldBackground READ scaffoldBackground NOTIFY changed)
    Q_PROPERTY(QColor appbar READ appbar NOTIFY changed)
    Q_PROPERTY(QColor bottomAppBar READ bottomAppBar NOTIFY changed)
    Q_PROPERTY(QColor leftBar READ leftBar NOTIFY changed)
    Q_PROPERTY(QColor settingItem READ settingItem NOTIFY changed)
    Q_PROPERTY(QColor settingIcon READ settingIcon NOTIFY changed)
    Q_PROPERTY(QColor settingBorder READ settingBorder NOTIFY changed)
    Q_PROPERTY(QColor settingTrackTitle READ settingTrackTitle NOTIFY changed)
    Q_PROPERTY(QColor settingTrackTitleBtnTxt READ settingTrackTitleBtnTxt NOTIFY changed)
    Q_PROPERTY(QColor settingBackground READ settingBackground NOTIFY changed)
    Q_PROPERTY(QColor settingTrackTitlePrimaryText READ settingTrackTitlePrimaryText NOTIFY changed)
    Q_PROPERTY(QColor downloadQueueBtn READ downloadQueueBtn NOTIFY changed)
    Q_PROPERTY(QColor downloadQueueBtnSelected READ downloadQueueBtnSelected NOTIFY changed)
    Q_PROPERTY(QColor canvas READ canvas NOTIFY changed)
    Q_PROPERTY(QColor switchInactive READ switchInactive NOTIFY changed)
    Q_PROPERTY(QColor themeSelectorText READ themeSelectorText NOTIFY changed)
    Q_PROPERTY(QColor headline1 READ headline1 NOTIFY changed)
    Q_PROPERTY(QColor headline2 READ headline2 NOTIFY changed)
    Q_PROPERTY(QColor headline3 READ headline3 NOTIFY changed)
    Q_PROPERTY(QColor headline4 READ headline4 NOTIFY changed)
    Q_PROPERTY(QColor bodyText1 READ bodyText1 NOTIFY changed)
    Q_PROPERTY(QColor bodyText2 READ bodyText2 NOTIFY changed)
    Q_PROPERTY(QColor bodyText3 READ bodyText3 NOTIFY changed)
    Q_PROPERTY(QColor bodyText4 READ bodyText4 NOTIFY changed)
    Q_PROPERTY(QColor txtBoxBorder READ txtBoxBorder NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor txtBoxBg READ txtBoxBg NOTIFY changed)
    Q_PROPERTY(QColor txtBoxFg READ txtBoxFg NOTIFY changed)
public:
    explicit ThemeColors(const ThemeManager& theme, QObject* parent = nullptr)
        : QObject(parent), m_theme(theme)
    {
    }

    QColor primary() const { return get(ThemeManager::AppColor::primary); }
    QColor primaryText() const { return get(ThemeManager::AppColor::primaryText); }
    QColor secondaryText() const { return get(ThemeManager::AppColor::secondaryText); }
    QColor btnNumber() const { return get(ThemeManager::AppColor::btnNumber); }
    QColor thirdText() const { return get(ThemeManager::AppColor::thirdText); }
    QColor pathArea() const { return get(ThemeManager::AppColor::pathArea); }
    QColor pathBorderArea() const { return get(ThemeManager::AppColor::pathBorderArea); }
    QColor background() const { return get(ThemeManager::AppColor::background); }
    QColor border() const { return get(ThemeManager::AppColor::border); }
    QColor settingTrackBorder() const { return get(ThemeManager::AppColor::settingTrackBorder); }
    QColor pageBackground() const { return get(ThemeManager::AppColor::pageBackground); }
    QColor albumContent() const { return get(ThemeManager::AppColor::albumContent); }
    QColor btn() const { return get(ThemeManager::AppColor::btn); }
    QColor btnIcon() const { return get(ThemeManager::AppColor::btnIcon); }
    QColor btnSelected() const { return get(ThemeManager::AppColor::btnSelected); }
    QColor btnSelectedIcon() const { return get(ThemeManager::AppColor::btnSelectedIcon); }
    QColor btnRetry() const { return get(ThemeManager::AppColor::btnRetry); }
    QColor btnSecondary() const { return get(ThemeManager::AppColor::btnSecondary); }
    QColor btnBorder() const { return get(ThemeManager::AppColor::btnBorder); }
    QColor badge() const { return get(ThemeManager::AppColor::badge); }
    QColor badgeText() const { return get(ThemeManager::AppColor::badgeText); }
    QColor selectedBorder() const { return get(ThemeManager::AppColor::selectedBorder); }
    QColor scaffoldBackground() const { return get(ThemeManager::AppColor::scaffoldBackground); }
    QColor appbar() const { return get(ThemeManager::AppColor::appbar); }
    QColor bottomAppBar() const { return get(ThemeManager::AppColor::bottomAppBar); }
    QColor leftBar() const { return get(ThemeManager::AppColor::leftBar); }
    QColor settingItem() const { return get(ThemeManager::AppColor::settingItem); }
    QColor settingIcon() const { return get(ThemeManager::AppColor::settingIcon); }
    QColor settingBorder() const { return get(ThemeManager::AppColor::settingBorder); }
    QColor settingTrackTitle() const { return get(ThemeManager::AppColor::settingTrackTitle); }
    QColor settingTrackTitleBtnTxt() const { return get(ThemeManager::AppColor::settingTrackTitleBtnTxt); }
    QColor settingBackground() const { return get(ThemeManager::AppColor::settingBackground); }
    QColor settingTrackTitlePrimaryText() const
    {
        return get(ThemeManager::AppColor::settingTrackTitlePrimaryText);
    }
    QColor downloadQueueBtn() const { return get(ThemeManager::AppColor::downloadQueueBtn); }
    QColor downloadQueueBtnSelected() const { return get(ThemeManager::AppColor::downloadQueueBtnSelected); }
    QColor canvas() const { return get(ThemeManager::AppColor::canvas); }
    QColor switchInactive() const { return get(ThemeManager::AppColor::switchInactive); }
    QColor themeSelectorText() const { return get(ThemeManager::AppColor::themeSelectorText); }
    QColor headline1() const { return get(ThemeManager::AppColor::headline1); }
    QColor headline2() const { return get(ThemeManager::AppColor::headline2); }
    QColor headline3() const { return get(ThemeManager::AppColor::headline3); }
    QColor headline4() const { return get(ThemeManager::AppColor::headline4); }
    QColor bodyText1() const { return get(ThemeManager::AppColor::bodyText1); }
    QColor bodyText2() const { return get(ThemeManager::AppColor::bodyText2); }
    QColor bodyText3() const { return get(ThemeManager::AppColor::bodyText3); }
    QColor bodyText4() const { return get(ThemeManager::AppColor::bodyText4); }
    QColor txtBoxBorder() const { return get(ThemeManager::AppColor::txtBoxBorder); }
    QColor divider() const { return get(ThemeManager::AppColor::divider); }
    QColor txtBoxBg() const { return get(ThemeManager::AppColor::txtBoxBg); }
    QColor txtBoxFg() const { return get(ThemeManager::AppColor::txtBoxFg); }

Q_SIGNALS:
    // One signal serves all the properties, so a single emit makes every binding read its colour
    // again, including those whose colour stayed the same. The class does not emit it itself:
    // whoever switches the table must do so after the manager holds the new colours, or the
    // bindings would pick up the old ones.
    void changed();

private:
    // The single point where colours are fetched. A colour comes back by value, so a caller that
    // keeps one holds a snapshot that does not follow a later theme change.
    QColor get(ThemeManager::AppColor role) const { return m_theme.color(role); }
    // Const, because this class only reads from the manager. As a reference it is bound at
    // construction and cannot be pointed at another manager later.
    const ThemeManager& m_theme;
};
