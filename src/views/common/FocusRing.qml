import QtQuick
import Zavro

// The mark of the control that has the keyboard focus, the same orange in both themes. It is
// shown whenever its control has the focus while the keyboard is in use, not only after Tab.
Rectangle {
    objectName: "focusRing"
    property bool shown: false
    property real gap: 3
    property real baseRadius: 4
    // Off for a ring that only `shown` drives (a list's current row).
    property bool followsFocus: true
    // The control it marks: the nearest enclosing control, if Tab stops at it.
    readonly property Item owner: {
        let item = parent;
        while (item && !("focusPolicy" in item))
            item = item.parent;
        return item && item.activeFocusOnTab ? item : null;
    }

    anchors.fill: parent
    anchors.margins: -gap
    visible: shown || (followsFocus && InputModality.keyboard && owner !== null && owner.activeFocus)
    color: "transparent"
    radius: baseRadius + gap
    border.width: 2
    border.color: Theme.colors.badge
}
