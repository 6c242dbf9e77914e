import QtQuick
import QtQuick.Controls
import Zavro

// The about section: the product, its legal notice, its version and the copyright.
SettingsSection {
    id: section
    objectName: "settingsAbout"
    title: qsTrId("about_us")

    required property string versionText

    SettingRow {
        title: qsTrId("branding_title")
        description: qsTrId("legal_notice")
        AbstractButton {
            id: legal
            objectName: "legalLink"
            focusPolicy: Qt.StrongFocus
            topPadding: 4
            bottomPadding: 4
            Accessible.role: Accessible.Link
            Accessible.name: qsTrId("legal_notice")
            Accessible.onPressAction: if (enabled) clicked()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            onClicked: Qt.openUrlExternally(qsTrId("legal_url"))
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            contentItem: AppText {
                text: qsTrId("legal_url")
                textStyle: "settingText"
                color: Theme.isDark ? "#6FA8FF" : "#1A5FD0"
                font.underline: legal.hovered
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {
                FocusRing { shown: legal.visualFocus }
            }
        }
    }

    SettingRow {
        title: qsTrId("version_title")
        description: qsTrId("version_number")
        AppText {
            objectName: "versionText"
            text: section.versionText
            textStyle: "settingText"
            horizontalAlignment: Text.AlignHCenter
        }
    }

    SettingRow {
        title: qsTrId("copyright_title")
        AppText {
            objectName: "copyrightText"
            text: qsTrId("copyright")
            textStyle: "settingText"
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
