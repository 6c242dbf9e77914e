import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Window

ApplicationWindow {
    id: window
    title: "Zavro Downloader"
    width: 1200
    height: 800
    minimumWidth: 1200
    minimumHeight: 800
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint

    StackView {
        id: routes
        objectName: "routes"
        anchors.fill: parent
        initialItem: splashPage
        replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 250 } }
    }

    Component {
        id: splashPage
        Splash {}
    }
    Component {
        id: homePage
        Home {}
    }

    Connections {
        target: splash
        function onFinished(ok) { if (ok) routes.replace(homePage) }
    }

    Dialog {
        id: messageDialog
        property bool question: false
        anchors.centerIn: parent
        modal: true
        closePolicy: question ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose
        width: 560
        contentItem: Label {
            id: messageText
            wrapMode: Text.WordWrap
        }
        standardButtons: question ? Dialog.Cancel | Dialog.Ok : Dialog.Ok
        onAccepted: bridge.dialogClosed(true)
        onRejected: bridge.dialogClosed(false)
    }

    FolderDialog {
        id: folderDialog
        onAccepted: bridge.folderPicked(selectedFolder.toString())
        onRejected: bridge.folderPicked("")
    }

    ToolTip {
        id: toastTip
        timeout: 3000
        x: (window.width - width) / 2
        y: window.height - 80
    }

    Connections {
        target: bridge
        function onDialogRequested(title, text, question) {
            messageDialog.title = title
            messageText.text = text
            messageDialog.question = question
            messageDialog.open()
        }
        function onFolderRequested() { folderDialog.open() }
        function onToast(text) { toastTip.show(text, 3000) }
        function onUpdateDialogClosed() { messageDialog.close() }
    }
}
