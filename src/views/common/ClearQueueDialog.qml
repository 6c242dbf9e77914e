import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Zavro

// Asks before the download queue is cleared: Cancel answers false, the clear button true, a
// click beside it or Escape nothing.
AppDialog {
    id: dialog
    kind: DialogService.ClearQueue
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: cancelButton.forceActiveFocus()

    ColumnLayout {
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTrId("dialog_remove_album_title")
        spacing: 10
        IconBadge {
            objectName: "clearQueueBadge"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            iconName: "delete_forever"
        }
        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("dialog_remove_album_title")
            textStyle: "title"
        }
        AppText {
            Layout.preferredWidth: 500
            text: qsTrId("dialog_remove_album_desc")
            textStyle: "subtitle"
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            spacing: 16
            AppButton {
                id: cancelButton
                objectName: "cancelButton"
                outlined: true
                text: qsTrId("btn_cancel")
                onClicked: dialog.reply(false)
            }
            AppButton {
                objectName: "clearButton"
                iconName: "delete_forever"
                text: qsTrId("btn_clear_queue")
                onClicked: dialog.reply(true)
            }
        }
    }
}
