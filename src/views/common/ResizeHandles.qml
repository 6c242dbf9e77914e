import QtQuick
import Zavro

// Thin strips along the edges and corners of a frameless window that resize it with the
// mouse, as the system's frame would.
Item {
    id: handles
    property int grip: 6

    component Handle: MouseArea {
        property int edges
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        onPressed: Window.window.startSystemResize(edges)
    }

    Handle { edges: Qt.LeftEdge; cursorShape: Qt.SizeHorCursor; x: 0; y: handles.grip; width: handles.grip; height: parent.height - 2 * handles.grip }
    Handle { edges: Qt.RightEdge; cursorShape: Qt.SizeHorCursor; x: parent.width - handles.grip; y: handles.grip; width: handles.grip; height: parent.height - 2 * handles.grip }
    Handle { edges: Qt.TopEdge; cursorShape: Qt.SizeVerCursor; x: handles.grip; y: 0; width: parent.width - 2 * handles.grip; height: handles.grip }
    Handle { edges: Qt.BottomEdge; cursorShape: Qt.SizeVerCursor; x: handles.grip; y: parent.height - handles.grip; width: parent.width - 2 * handles.grip; height: handles.grip }
    Handle { edges: Qt.TopEdge | Qt.LeftEdge; cursorShape: Qt.SizeFDiagCursor; x: 0; y: 0; width: handles.grip; height: handles.grip }
    Handle { edges: Qt.TopEdge | Qt.RightEdge; cursorShape: Qt.SizeBDiagCursor; x: parent.width - handles.grip; y: 0; width: handles.grip; height: handles.grip }
    Handle { edges: Qt.BottomEdge | Qt.LeftEdge; cursorShape: Qt.SizeBDiagCursor; x: 0; y: parent.height - handles.grip; width: handles.grip; height: handles.grip }
    Handle { edges: Qt.BottomEdge | Qt.RightEdge; cursorShape: Qt.SizeFDiagCursor; x: parent.width - handles.grip; y: parent.height - handles.grip; width: handles.grip; height: handles.grip }
}
