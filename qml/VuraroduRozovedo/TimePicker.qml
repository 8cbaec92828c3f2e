import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// A text field for a time of day typed as "HH:mm:ss", with the colons put in while typing, and
// a clock button. selectedTime follows every keystroke and stays on its calendar day.
TextField {
    id: field

    property var selectedTime: new Date()
    property var locale: Qt.locale("ru_RU")
    readonly property var formatRegex: /^(?:(\d{1,2}))?(?:\D*?(\d{1,2}))?(?:\D*?(\d{1,2}))?/

    function updateSelectedTime() {
        const match = formatRegex.exec(text);
        let hours = 0;
        let minutes = 0;
        let seconds = 0;
        if (match) {
            if (match[1] !== undefined)
                hours = parseInt(match[1], 10);
            if (match[2] !== undefined)
                minutes = parseInt(match[2], 10);
            if (match[3] !== undefined)
                seconds = parseInt(match[3], 10);
        }
        const time = new Date(selectedTime.getTime());
        const year = time.getFullYear();
        const month = time.getMonth();
        const day = time.getDate();
        time.setHours(hours);
        time.setMinutes(minutes);
        time.setSeconds(seconds);
        // Numbers past their ranges carry into the next unit, but never off the day.
        time.setFullYear(year, month, day);
        selectedTime = time;
    }

    function formatTime() {
        updateSelectedTime();
        text = Qt.formatTime(selectedTime, "HH:mm:ss");
    }

    validator: RegularExpressionValidator {
        regularExpression: /(?:[0-9]{0,2})?(?:\:?[0-9]{0,2})?(?:\:?[0-9]{0,2})?/
    }
    inputMethodHints: Qt.ImhTime
    rightPadding: 52

    onSelectedTimeChanged: {
        if (textInput.activeFocus)
            return;
        const formatted = Qt.formatTime(selectedTime, "HH:mm:ss");
        if (text !== formatted)
            text = formatted;
    }

    Connections {
        target: field.textInput

        function onTextChanged() {
            field.updateSelectedTime();
        }

        // A colon between the second and the third of three digits in a row.
        function onTextEdited() {
            const fixed = field.text.replace(/(\d\d)(\d)/, "$1:$2");
            if (fixed !== field.text) {
                field.text = fixed;
                field.textInput.cursorPosition = fixed.length;
            }
        }

        function onEditingFinished() {
            field.formatTime();
        }
    }

    Item {
        anchors.right: field.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: field.background.verticalCenter
        width: 24
        height: 24

        Controls.ToolButton {
            objectName: "clockButton"
            anchors.centerIn: parent
            icon.source: FluidControls.Utils.iconUrl("action/alarm")
            enabled: !field.readOnly
            onClicked: {
                field.formatTime();
                GlobalDialogs.getTimeDialog(Controls.Overlay.overlay, field.selectedTime, function(time) {
                    field.selectedTime = time;
                    field.text = Qt.formatTime(time, "HH:mm:ss");
                });
            }
        }
    }

    Component.onCompleted: text = Qt.formatTime(selectedTime, "HH:mm:ss")
}
