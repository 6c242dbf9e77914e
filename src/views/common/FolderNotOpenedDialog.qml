import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Zavro

// No file manager showed an album's folder. Its path stands in a read-only field, selected, with
// a button that copies it, so the user can reach the folder some other way. Closed by OK or
// Escape.
AppDialog {
    id: dialog
    kind: DialogService.FolderNotOpened
    closePolicy: Popup.CloseOnEscape
    dismissValue: true
    onOpened: {
        pathField.selectAll();
        copyButton.forceActiveFocus();
        copied = false;
    }
    property bool copied: false

    ColumnLayout {
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTrId("folder_not_opened_title")
        spacing: 20
        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("folder_not_opened_title")
            textStyle: "title"
        }
        IconBadge {
            Layout.alignment: Qt.AlignHCenter
            iconName: "folder_open"
        }
        AppText {
            Layout.preferredWidth: 500
            text: Phrases.keep(qsTrId("folder_not_opened_desc"))
            textStyle: "subtitle"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        TextField {
            id: pathField
            objectName: "folderPath"
            Layout.preferredWidth: 500
            implicitHeight: 40
            leftPadding: 12
            rightPadding: 12
            readOnly: true
            selectByMouse: true
            text: DialogService.detail
            font.pixelSize: 14
            color: Theme.colors.txtBoxFg
            selectionColor: Theme.colors.btn
            selectedTextColor: Theme.colors.btnSelectedIcon
            Accessible.name: qsTrId("folder_not_opened_path")
            background: Rectangle {
                radius: 8
                color: Theme.colors.txtBoxBg
                border.width: 1
                border.color: Theme.colors.txtBoxBorder
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            AppButton {
                id: copyButton
                objectName: "copyPathButton"
                outlined: true
                text: dialog.copied ? qsTrId("btn_path_copied") : qsTrId("btn_copy_path")
                onClicked: {
                    pathField.selectAll();
                    pathField.copy();
                    dialog.copied = true;
                }
            }
            AppButton {
                objectName: "okButton"
                text: qsTrId("ok")
                onClicked: dialog.reply(true)
            }
        }
    }
}
