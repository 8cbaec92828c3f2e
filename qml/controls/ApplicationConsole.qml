import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import ApplicationConsole 1.0 as Console
import colors 1.0

// The in-program console: the client's log and the operator's evaluated expressions with their
// results, newest at the bottom, and an input line that evaluates script expressions in the
// main window's context, with a history on the Up and Down keys. Every text is shown as typed
// or logged: markup in a log line, a zone name or the input is never interpreted.
FocusScope {
    id: root

    readonly property alias list: list
    readonly property alias input: input

    signal close()

    function backgroundFor(type) {
        switch (type) {
        case "user": return Qt.darker(Colors.grey);
        case "result": return Colors.grey;
        case "debug": return Colors.blue;
        case "warning": return Colors.yellow;
        case "critical": return Colors.orange;
        case "fatal": return Colors.red;
        default: return Colors.grey;
        }
    }

    // The view's own entries are escaped when they are logged; log lines are escaped here.
    function displayText(type, entry) {
        const text = type === "user" || type === "result"
                ? entry : Console.ApplicationConsole.escapeHtml(entry);
        return text.replace(/\n/g, "<br>");
    }

    function evaluate(text) {
        const history = input.commandHistory;
        if (history.length === 0 || history[0] !== text)
            input.commandHistory = [text].concat(history);
        input.text = "";
        input.commandHistoryIndex = 0;
        const result = Console.ApplicationConsole.eval(text);
        Console.ApplicationConsole.log("user", Console.ApplicationConsole.escapeHtml(text));
        try {
            Console.ApplicationConsole.log("result", Console.ApplicationConsole.escapeHtml(String(result)));
        } catch (error) {
            console.error(error.message);
        }
    }

    function historyUp() {
        const history = input.commandHistory;
        if (history.length === 0)
            return;
        if (input.commandHistoryIndex < history.length) {
            input.text = history[input.commandHistoryIndex];
            if (input.commandHistoryIndex < history.length - 1)
                ++input.commandHistoryIndex;
        } else {
            input.commandHistoryIndex = history.length - 1;
        }
    }

    function historyDown() {
        if (input.commandHistoryIndex > 0) {
            --input.commandHistoryIndex;
            input.text = input.commandHistory[input.commandHistoryIndex];
        } else {
            input.text = "";
        }
    }

    implicitWidth: pane.implicitWidth
    // The program's monospace face, at the path the main window loads it from.
    FontLoader {
        id: monoFont

        source: "qrc:/fonts/DroidSansMono.ttf"
    }

    implicitHeight: pane.implicitHeight

    Pane {
        id: pane

        anchors.fill: parent
        padding: 0
        Material.elevation: 4

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Pane {
                id: logPane

                Layout.fillWidth: true
                Layout.fillHeight: true
                implicitHeight: 200
                padding: 0
                Material.elevation: 2
                Material.background: "#404040"

                ListView {
                    id: list

                    property bool wasAtYEnd: true

                    objectName: "consoleList"
                    anchors.fill: parent
                    clip: true
                    model: Console.ApplicationConsole
                    boundsBehavior: Flickable.StopAtBounds
                    onCountChanged: wasAtYEnd = atYEnd
                    onContentHeightChanged: {
                        if (wasAtYEnd)
                            positionViewAtEnd();
                    }

                    ScrollBar.vertical: ScrollBar {
                        width: 8
                    }

                    delegate: FluidControls.Card {
                        id: card

                        required property string entry
                        required property string type
                        required property var timestamp

                        width: ListView.view.width
                        height: entryText.implicitHeight + 16
                        Material.background: root.backgroundFor(type)
                        Material.theme: FluidControls.Color.isDarkColor(Material.background)
                                        ? Material.Dark : Material.Light

                        Rectangle {
                            id: timeStrip

                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.bottom: parent.bottom
                            width: 128
                            color: "#404040"

                            Label {
                                anchors.fill: parent
                                anchors.margins: 8
                                verticalAlignment: Text.AlignVCenter
                                text: Qt.formatDateTime(card.timestamp, "HH:mm:ss.zzz")
                                color: "white"
                                font.pixelSize: 12
                                font.family: monoFont.status === FontLoader.Ready ? monoFont.name : "monospace"
                            }
                        }

                        Label {
                            id: entryText

                            objectName: "consoleEntryText"
                            anchors.left: timeStrip.right
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            text: root.displayText(card.type, card.entry)
                            textFormat: Text.RichText
                            wrapMode: Text.Wrap
                            maximumLineCount: 1000
                            font.pixelSize: 14
                            font.family: monoFont.status === FontLoader.Ready ? monoFont.name : "monospace"
                        }
                    }
                }
            }

            Pane {
                Layout.fillWidth: true
                implicitHeight: input.implicitHeight
                padding: 0
                Material.elevation: 1

                EM.TextField {
                    id: input

                    property var commandHistory: []
                    property int commandHistoryIndex: 0

                    objectName: "consoleInput"
                    anchors.centerIn: parent
                    width: parent.width - 8
                    focus: true

                    onAccepted: root.evaluate(text)
                    Keys.onUpPressed: root.historyUp()
                    Keys.onDownPressed: root.historyDown()
                    Keys.onEscapePressed: root.close()
                }
            }
        }
    }

    Component.onCompleted: {
        list.positionViewAtEnd();
        if (typeof mainWindow !== "undefined")
            Console.ApplicationConsole.scope = mainWindow;
        input.forceActiveFocus();
    }
}
