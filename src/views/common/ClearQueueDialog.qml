import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Zavro

// Asks before the download queue is cleared (or, with other texts, before albums are dropped):
// Cancel answers false, the confirming button true, a click beside it or Escape nothing.
AppDialog {
    id: dialog
    property string titleKey: QT_TRID_NOOP("dialog_remove_album_title")
    property string textKey: QT_TRID_NOOP("dialog_remove_album_desc")
    property string confirmKey: QT_TRID_NOOP("btn_clear_queue")
    kind: DialogService.ClearQueue
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: cancelButton.forceActiveFocus()

    ColumnLayout {
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTrId(dialog.titleKey)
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
            text: qsTrId(dialog.titleKey)
            textStyle: "title"
        }
        AppText {
            Layout.preferredWidth: 500
            text: Phrases.keep(qsTrId(dialog.textKey))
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
                text: qsTrId(dialog.confirmKey)
                onClicked: dialog.reply(true)
            }
        }
    }
}
