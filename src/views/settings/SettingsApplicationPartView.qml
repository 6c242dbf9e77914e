import QtQuick
import QtQuick.Controls
import Zavro

// The application section: start with the system, the theme and the interface language.
SettingsSection {
    id: section
    objectName: "settingsApplication"
    title: qsTrId("settings_application_link")

    readonly property SettingsApplicationPartController controller: app

    SettingsApplicationPartController {
        id: app
        objectName: "settingsApplicationController"
    }

    SettingRow {
        title: qsTrId("settings_open_automatically_title")
        description: qsTrId("settings_open_automatically_subtitle")
        SettingSwitch {
            objectName: "openAtLoginSwitch"
            value: app.openAtLogin
            Accessible.name: qsTrId("settings_open_automatically_title")
            onChangeRequested: value => app.launchAtStatupChanged(value)
        }
    }

    SettingRow {
        title: qsTrId("settings_share_usage_statistics_title")
        description: qsTrId("settings_share_usage_statistics_subtitle")
        SettingSwitch {
            objectName: "usageStatisticsSwitch"
            value: app.shareUsageStatistics
            Accessible.name: qsTrId("settings_share_usage_statistics_title")
            onChangeRequested: value => app.setShareUsageStatistics(value)
        }
    }

    SettingRow {
        title: qsTrId("settings_theme_title")
        description: qsTrId("settings_theme_subtitle")
        wide: true
        Row {
            spacing: 24
            Repeater {
                model: app.themeTiles
                // qmllint disable unqualified
                // A radio button, so that a screen reader reads the three as one choice (this
                // Qt gives a plain button the button role whatever its Accessible.role says).
                delegate: RadioButton {
                    id: tile
                    required property var modelData
                    required property int index
                    readonly property bool selected: app.selectedTheme === index
                    objectName: "themeTile_" + index
                    width: 200
                    height: 125 + 5 + caption.implicitHeight
                    padding: 0
                    checkable: false
                    autoExclusive: false
                    checked: selected
                    indicator: null
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: qsTrId(modelData.caption)
                    Accessible.checked: selected
                    Accessible.onPressAction: if (enabled) clicked()
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: app.updateThemeMode(index)

                    contentItem: Item {}
                    background: null

                    Image {
                        id: picture
                        width: 200
                        height: 125
                        source: tile.modelData.image
                        sourceSize.width: 400
                        sourceSize.height: 250
                        fillMode: Image.PreserveAspectCrop
                        smooth: true
                        mipmap: true
                    }
                    Rectangle {
                        anchors.fill: picture
                        radius: 10
                        color: "transparent"
                        border.width: tile.selected ? 2 : 1
                        border.color: tile.selected ? "#EE8C36" : Theme.colors.border
                    }
                    Rectangle {
                        objectName: "themeTileCheck"
                        visible: tile.selected
                        anchors.right: picture.right
                        anchors.bottom: picture.bottom
                        anchors.margins: 8
                        width: 24
                        height: 24
                        radius: 12
                        color: "#EE8C36"
                        AppIcon {
                            anchors.centerIn: parent
                            glyph: "check"
                            size: 16
                            color: "#FFFFFF"
                        }
                    }
                    FocusRing {
                        anchors.fill: picture
                        shown: tile.visualFocus
                        baseRadius: 10
                    }
                    AppText {
                        id: caption
                        objectName: "themeTileCaption"
                        y: 130
                        width: 200
                        text: qsTrId(tile.modelData.caption)
                        textStyle: "themeText"
                        color: tile.selected ? "#EE8C36" : Theme.colors.themeSelectorText
                        elide: Text.ElideRight
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    SettingRow {
        title: qsTrId("settings_language_title")
        description: qsTrId("settings_language_subtitle")
        ComboBox {
            id: languages
            objectName: "languageComboBox"
            implicitWidth: 190
            implicitHeight: 40
            focusPolicy: Qt.StrongFocus
            model: app.languageItems
            textRole: "label"
            currentIndex: app.selectedLanguageIndex
            displayText: app.selectedLanguageLabel
            Accessible.name: qsTrId("settings_language_title")
            Accessible.description: displayText
            Accessible.onPressAction: popup.open()
            onActivated: index => app.updateLanguage(index)

            contentItem: AppText {
                leftPadding: 12
                text: languages.displayText
                textStyle: "settingText"
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            indicator: AppIcon {
                x: languages.width - width - 10
                y: (languages.height - height) / 2
                glyph: languages.popup.visible ? "chevron_up" : "chevron_down"
                size: 18
                color: Theme.colors.settingIcon
            }
            background: Rectangle {
                radius: 5
                color: Theme.colors.settingItem
                border.width: 1
                border.color: Theme.colors.settingBorder
                FocusRing {
                    shown: languages.visualFocus
                    baseRadius: 5
                }
            }
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: line
                required property var modelData
                required property int index
                objectName: "languageItem_" + index
                width: languages.width
                height: 36
                highlighted: languages.highlightedIndex === index
                Accessible.name: modelData.label
                contentItem: AppText {
                    text: line.modelData.label
                    textStyle: "settingText"
                    color: line.index === app.selectedLanguageIndex ? Theme.colors.badge : Theme.colors.primaryText
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: line.highlighted || line.hovered ? Theme.colors.background : "transparent"
                }
            }
            popup: Popup {
                y: languages.height + 4
                width: languages.width
                implicitHeight: contentItem.implicitHeight + 8
                padding: 4
                contentItem: ListView {
                    clip: true
                    implicitHeight: contentHeight
                    model: languages.popup.visible ? languages.delegateModel : null
                    currentIndex: languages.highlightedIndex
                    boundsBehavior: Flickable.StopAtBounds
                }
                background: Rectangle {
                    radius: 5
                    color: Theme.colors.albumContent
                    border.width: 1
                    border.color: Theme.colors.border
                }
            }
            // qmllint enable unqualified
        }
    }
}
