import QtQuick
import QtQuick.Controls
import Zavro

// The network section: how many files download at the same time.
SettingsSection {
    id: section
    objectName: "settingsNetwork"
    title: qsTrId("settings_network_link")

    readonly property SettingsNetworkController controller: net

    SettingsNetworkController {
        id: net
        objectName: "settingsNetworkController"
    }

    SettingRow {
        title: qsTrId("settings_simulation_title")
        description: qsTrId("settings_simulation_subtitle")
        Row {
            spacing: 4
            Repeater {
                model: 5
                // qmllint disable unqualified
                delegate: AbstractButton {
                    id: choice
                    required property int index
                    readonly property int count: index + 1
                    readonly property bool filled: net.limitChoice === count
                    objectName: "simultaneousButton_" + count
                    width: 30
                    height: 30
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: qsTrId("settings_simulation_title") + " " + count
                    Accessible.checked: filled
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    onClicked: net.updateSimultaneousDownloads(count)
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    contentItem: AppText {
                        text: choice.count
                        textStyle: choice.filled ? "selectorTextSelected" : "selectorText"
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 4
                        color: choice.filled ? Theme.colors.downloadQueueBtnSelected : Theme.colors.pathArea
                        border.width: 1
                        border.color: Theme.colors.pathBorderArea
                        FocusRing {
                            shown: choice.visualFocus
                            baseRadius: 4
                        }
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
