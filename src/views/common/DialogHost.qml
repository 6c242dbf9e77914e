import QtQuick
import QtQuick.Dialogs
import Zavro

// Shows the dialog that the DialogService asks for, one at a time, and the folder picker.
Item {
    id: host
    objectName: "dialogHost"

    function dialogFor(kind) {
        switch (kind) {
        case DialogService.DownloadingError: return downloadingError;
        case DialogService.FolderNotWritable: return folderError;
        case DialogService.ConnectionError: return connectionError;
        case DialogService.ClearQueue: return clearQueue;
        case DialogService.NewUpdate: return update;
        case DialogService.FolderNotOpened: return folderNotOpened;
        case DialogService.DownloadingErrorRetry: return downloadingErrorRetry;
        case DialogService.StoreWriteError: return storeError;
        case DialogService.DiscardAwaiting: return discardAwaiting;
        }
        return null;
    }

    function sync() {
        const wanted = dialogFor(DialogService.current);
        for (const d of [downloadingError, folderError, connectionError, clearQueue, update, folderNotOpened,
                         downloadingErrorRetry, storeError, discardAwaiting]) {
            if (d !== wanted && d.opened)
                d.close();
        }
        if (wanted && !wanted.opened)
            wanted.open();
    }

    Connections {
        target: DialogService
        function onCurrentChanged() { host.sync() }
        function onFolderRequested(startFolder) {
            folderDialog.currentFolder = startFolder;
            folderDialog.open();
        }
    }
    Component.onCompleted: sync()

    ErrorDialog {
        id: downloadingError
        objectName: "downloadingErrorDialog"
        kind: DialogService.DownloadingError
        titleKey: QT_TRID_NOOP("download_error")
        textKey: QT_TRID_NOOP("download_error_text")
    }
    ErrorDialog {
        id: folderError
        objectName: "folderErrorDialog"
        kind: DialogService.FolderNotWritable
        titleKey: QT_TRID_NOOP("error_connect_title")
        textKey: QT_TRID_NOOP("error_connect_desc")
    }
    ErrorDialog {
        id: connectionError
        objectName: "connectionErrorDialog"
        kind: DialogService.ConnectionError
        titleKey: QT_TRID_NOOP("error_connect_title")
        textKey: QT_TRID_NOOP("error_connect_desc")
    }
    ErrorDialog {
        id: downloadingErrorRetry
        objectName: "downloadingErrorRetryDialog"
        kind: DialogService.DownloadingErrorRetry
        titleKey: QT_TRID_NOOP("download_error")
        textKey: QT_TRID_NOOP("download_error_text")
        offersRetry: true
    }
    ErrorDialog {
        id: storeError
        objectName: "storeErrorDialog"
        kind: DialogService.StoreWriteError
        titleKey: QT_TRID_NOOP("error_store_title")
        textKey: QT_TRID_NOOP("error_store_desc")
        detail: DialogService.detail
    }
    FolderNotOpenedDialog {
        id: folderNotOpened
        objectName: "folderNotOpenedDialog"
    }
    ClearQueueDialog {
        id: clearQueue
        objectName: "clearQueueDialog"
    }
    ClearQueueDialog {
        id: discardAwaiting
        objectName: "discardAwaitingDialog"
        kind: DialogService.DiscardAwaiting
        titleKey: QT_TRID_NOOP("dialog_discard_awaiting_title")
        textKey: QT_TRID_NOOP("dialog_discard_awaiting_desc")
        confirmKey: QT_TRID_NOOP("a11y_clear_awaiting")
    }
    UpdateDialog {
        id: update
        objectName: "updateDialog"
    }
    // Qt's own picker only where the platform offers none: the Windows dialog there, and on
    // Linux the desktop's, through its portal or its platform theme.
    FolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        title: qsTrId("folder_picker_title")
        onAccepted: DialogService.folderPicked(selectedFolder)
        onRejected: DialogService.folderPicked("")
    }
}
