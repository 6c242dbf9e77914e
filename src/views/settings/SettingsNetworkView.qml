import QtQuick
import QtQuick.Controls
import Zavro

// The network section: how many files download at the same time, and how fast all of them
// together may go.
SettingsSection {
    id: section
    objectName: "settingsNetwork"
    title: qsTrId("settings_network_link")

    readonly property SettingsNetworkController controller: net

    // One button of a row of exclusive choices, filled when it is the one in force.
    component ChoiceButton: AbstractButton {
        id: choice
        property string label
        property bool filled: false
        implicitWidth: Math.max(30, contentItem.implicitWidth + 16)
        height: 30
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.RadioButton
        Accessible.checked: filled
        Accessible.onPressAction: if (enabled) clicked()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        contentItem: AppText {
            text: choice.label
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
                delegate: ChoiceButton {
                    required property int index
                    readonly property int count: index + 1
                    objectName: "simultaneousButton_" + count
                    label: count
                    filled: net.limitChoice === count
                    Accessible.name: qsTrId("settings_simulation_title") + " " + count
                    onClicked: net.updateSimultaneousDownloads(count)
                }
                // qmllint enable unqualified
            }
        }
    }

    SettingRow {
        title: qsTrId("settings_bandwidth_title")
        description: qsTrId("settings_bandwidth_subtitle")
        Row {
            spacing: 4
            ChoiceButton {
                objectName: "bandwidthButton_none"
                label: qsTrId("settings_bandwidth_none")
                filled: net.bandwidthLimit <= 0
                Accessible.name: label
                onClicked: net.updateBandwidthLimit(0)
            }
            Repeater {
                model: net.bandwidthChoices
                // qmllint disable unqualified
                delegate: ChoiceButton {
                    required property int modelData
                    objectName: "bandwidthButton_" + modelData
                    label: modelData
                    filled: net.bandwidthLimit === modelData
                    Accessible.name: modelData + " " + qsTrId("settings_bandwidth_unit")
                    onClicked: net.updateBandwidthLimit(modelData)
                }
                // qmllint enable unqualified
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 6
                text: qsTrId("settings_bandwidth_unit")
                textStyle: "selectorText"
            }
        }
    }
}
