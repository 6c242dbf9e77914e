import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// Where files go: the folder and file templates, the fields as chips that insert their
// placeholder where the cursor is, the paths a sample album of two discs would get, and why
// a pair that cannot be used is not saved.
SettingRow {
    id: row
    objectName: "namingRow"
    property alias baseFolder: naming.baseFolder
    readonly property SettingsNamingController controller: naming

    title: qsTrId("settings_naming_title")
    description: qsTrId("settings_naming_subtitle")
    wide: true

    SettingsNamingController {
        id: naming
        objectName: "settingsNamingController"
    }

    // A pair typed and left by leaving the page is kept like one left by Tab.
    Component.onDestruction: naming.commit()

    // The field a chip inserts into: the last one that had the focus.
    property TextField target: folderField

    function insert(placeholder) {
        const field = row.target
        const at = field.cursorPosition
        field.insert(at, placeholder)
        field.cursorPosition = at + placeholder.length
        field.forceActiveFocus()
        naming.edit(folderField.text, fileField.text)
    }

    // A template's text box; it tells the row when it is typed in or takes the focus.
    component TemplateField: TextField {
        id: field
        property bool faulty: false
        signal edited()
        signal focused()
        signal done()
        Layout.fillWidth: true
        implicitHeight: 40
        leftPadding: 12
        rightPadding: 12
        font.pixelSize: 14
        color: Theme.colors.txtBoxFg
        selectionColor: Theme.colors.btn
        selectedTextColor: Theme.colors.btnSelectedIcon
        selectByMouse: true
        onActiveFocusChanged: if (activeFocus) field.focused()
        onTextEdited: field.edited()
        // Enter, or the focus leaving the field: the user is done with it.
        onEditingFinished: field.done()
        background: Rectangle {
            radius: 8
            color: Theme.colors.txtBoxBg
            border.width: field.activeFocus ? 2 : 1
            border.color: field.faulty ? "#E5383B"
                        : field.activeFocus ? Theme.colors.selectedBorder : Theme.colors.txtBoxBorder
        }
    }

    // Put back what the controller holds when it changes from elsewhere (the reset button),
    // without touching a field the user is typing in.
    Connections {
        target: naming
        function onTemplatesChanged() {
            if (folderField.text !== naming.folderTemplate)
                folderField.text = naming.folderTemplate
            if (fileField.text !== naming.fileTemplate)
                fileField.text = naming.fileTemplate
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 10

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 8
            AppText {
                text: qsTrId("settings_naming_folder")
                textStyle: "settingDesc"
            }
            TemplateField {
                id: folderField
                faulty: naming.problemField === "folder"
                onEdited: naming.edit(folderField.text, fileField.text)
                onDone: naming.commit()
                onFocused: row.target = folderField
                objectName: "folderTemplateField"
                text: naming.folderTemplate
                Accessible.name: qsTrId("settings_naming_folder")
            }
            AppText {
                text: qsTrId("settings_naming_file")
                textStyle: "settingDesc"
            }
            TemplateField {
                id: fileField
                faulty: naming.problemField === "file"
                onEdited: naming.edit(folderField.text, fileField.text)
                onDone: naming.commit()
                onFocused: row.target = fileField
                objectName: "fileTemplateField"
                text: naming.fileTemplate
                Accessible.name: qsTrId("settings_naming_file")
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: naming.fields
                // qmllint disable unqualified
                delegate: AbstractButton {
                    id: chip
                    required property var modelData
                    objectName: "namingChip_" + modelData.placeholder.replace(/#/g, "")
                    focusPolicy: Qt.NoFocus // the field keeps the focus and its cursor
                    implicitHeight: 28
                    implicitWidth: contentItem.implicitWidth + 24
                    text: qsTrId(modelData.labelKey)
                    Accessible.name: text
                    onClicked: row.insert(modelData.placeholder)
                    HoverHandler { id: chipHover; cursorShape: Qt.PointingHandCursor }
                    contentItem: AppText {
                        text: "+ " + chip.text
                        font.pixelSize: 13
                        color: Theme.colors.primaryText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 14
                        color: chip.pressed || chipHover.hovered ? Theme.colors.settingItem : Theme.colors.pathArea
                        border.width: 1
                        border.color: Theme.colors.pathBorderArea
                    }
                    DelayedToolTip { text: chip.modelData.placeholder }
                }
                // qmllint enable unqualified
            }
        }

        AppText {
            objectName: "namingProblem"
            Layout.fillWidth: true
            visible: naming.problemKey !== ""
            text: naming.problemKey === "" ? "" : qsTrId(naming.problemKey).arg(naming.problemDetail)
            font.pixelSize: 14
            color: "#E5383B"
            wrapMode: Text.Wrap
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: previewColumn.implicitHeight + 20
            radius: 8
            color: Theme.colors.pathArea
            border.width: 1
            border.color: Theme.colors.pathBorderArea
            opacity: naming.problemKey === "" ? 1 : 0.5
            ColumnLayout {
                id: previewColumn
                anchors.fill: parent
                anchors.margins: 10
                spacing: 4
                AppText {
                    text: qsTrId("settings_naming_preview")
                    textStyle: "settingDesc"
                }
                Repeater {
                    model: naming.preview
                    // qmllint disable unqualified
                    delegate: AppText {
                        required property string modelData
                        objectName: "namingPreviewLine"
                        Layout.fillWidth: true
                        text: modelData
                        font.pixelSize: 13
                        font.family: "monospace"
                        color: Theme.colors.primaryText
                        elide: Text.ElideMiddle
                    }
                    // qmllint enable unqualified
                }
            }
        }

        AppButton {
            objectName: "namingRestoreButton"
            outlined: true
            enabled: !naming.isDefault
            implicitHeight: 36
            padding: 6
            text: qsTrId("settings_naming_restore")
            onClicked: naming.restoreDefaults()
        }
    }
}
