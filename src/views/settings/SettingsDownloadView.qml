import QtQuick
import QtQuick.Layouts
import Zavro

// The download section: default format, storage folder, covers and goodies, file naming.
SettingsSection {
    id: section
    objectName: "settingsDownload"
    title: qsTrId("settings_download_link")

    readonly property SettingsDownloadController controller: dl

    SettingsDownloadController {
        id: dl
        objectName: "settingsDownloadController"
    }

    SettingRow {
        title: qsTrId("settings_audio_format_title")
        description: qsTrId("settings_audio_format_subtitle")
        FormatComboBox {
            objectName: "defaultFormatComboBox"
            implicitWidth: 200
            choices: dl.formatItems
            value: dl.formatChoice
            faceText: dl.firstLaunch ? qsTrId("first_launch_select_audio_format_item_settings") : dl.formatChoice
            Accessible.name: qsTrId("settings_audio_format_title")
            onChosen: name => dl.selectedFormatChanged(name)
        }
    }

    SettingRow {
        title: qsTrId("settings_store_location_title")
        description: qsTrId("settings_store_location_subtitle")
        Rectangle {
            implicitHeight: 40
            implicitWidth: folderRow.implicitWidth + 14
            radius: 8
            color: Theme.colors.pathArea
            border.width: 1
            border.color: Theme.colors.pathBorderArea
            RowLayout {
                id: folderRow
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 4
                spacing: 10
                AppIcon { glyph: "folder_open"; size: 20; color: Theme.colors.secondaryText }
                AppText {
                    objectName: "storageFolderText"
                    Layout.maximumWidth: Math.max(120, (section.Window.window ? section.Window.window.width : 900) / 3)
                    text: dl.storageFolder
                    font.pixelSize: 14
                    color: Theme.colors.primaryText
                    elide: Text.ElideMiddle
                    DelayedToolTip { text: dl.storageFolder }
                }
                AppButton {
                    objectName: "settingsBrowseButton"
                    implicitHeight: 32
                    padding: 6
                    text: qsTrId("settings_browse")
                    onClicked: dl.selectDownloadFolder()
                }
            }
        }
    }

    SettingRow {
        title: qsTrId("settings_seperate_files_title")
        description: qsTrId("settings_seperate_files_subtitle")
        SettingSwitch {
            objectName: "coverSwitch"
            value: dl.coverAsFile
            Accessible.name: qsTrId("settings_seperate_files_title")
            onChangeRequested: value => dl.dlCoverChanged(value)
        }
    }

    SettingRow {
        title: qsTrId("settings_goodies_title")
        description: qsTrId("settings_goodies_subtitle")
        SettingSwitch {
            objectName: "goodiesSwitch"
            value: dl.goodiesEnabled
            Accessible.name: qsTrId("settings_goodies_title")
            onChangeRequested: value => dl.dlGoodiesChanged(value)
        }
    }

    SettingsNamingRow {
        baseFolder: dl.storageFolder
    }

    SettingRow {
        title: qsTrId("settings_loudness_tags_title")
        description: qsTrId("settings_loudness_tags_subtitle")
        SettingSwitch {
            objectName: "loudnessTagsSwitch"
            value: dl.loudnessTags
            Accessible.name: qsTrId("settings_loudness_tags_title")
            onChangeRequested: value => dl.dlLoudnessTagsChanged(value)
        }
    }
}
