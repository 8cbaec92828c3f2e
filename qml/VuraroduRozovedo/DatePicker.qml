import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// A text field for a date typed as "yyyy-MM-dd", with the dashes put in while typing, and a
// calendar button. selectedDate follows every keystroke; its time of day is never changed.
TextField {
    id: field

    property var selectedDate: new Date()
    property var locale: Qt.locale()
    readonly property string dateFormat: "yyyy-MM-dd"
    readonly property var formatRegex: /^(\d{4})?(?:\D*?(\d{1,2}))?(?:\D*?(\d{1,2}))?/

    function updateSelectedDate() {
        const match = formatRegex.exec(text);
        let year = 2000;
        let month = 0;
        let day = 0;
        if (match) {
            if (match[1] !== undefined)
                year = parseInt(match[1], 10);
            if (match[2] !== undefined)
                month = parseInt(match[2], 10) - 1;
            if (match[3] !== undefined)
                day = parseInt(match[3], 10);
        }
        if (month < 0)
            return;
        if (day === 0)
            day = 1;
        // setFullYear carries a month past December or a day past the month's end onward and
        // leaves the time of day alone.
        const date = new Date(selectedDate.getTime());
        date.setFullYear(year, month, day);
        selectedDate = date;
    }

    function formatDate() {
        updateSelectedDate();
        const formatted = Qt.formatDate(selectedDate, dateFormat);
        if (text !== formatted)
            text = formatted;
    }

    validator: RegularExpressionValidator {
        regularExpression: /\d{0,4}(?:-?\d{0,2})(?:-?\d{0,2})/
    }
    rightPadding: 52

    onSelectedDateChanged: {
        if (textInput.activeFocus)
            return;
        const formatted = Qt.formatDate(selectedDate, dateFormat);
        if (text !== formatted)
            text = formatted;
    }

    Connections {
        target: field.textInput

        function onTextChanged() {
            field.updateSelectedDate();
        }

        // Puts in the dashes: after a four-digit year, and after a two-digit month.
        function onTextEdited() {
            let fixed = field.text.replace(/^(\d{4})(\d)/, "$1-$2");
            fixed = fixed.replace(/-(\d{2})(\d)/, "-$1-$2");
            if (fixed !== field.text) {
                field.text = fixed;
                field.textInput.cursorPosition = fixed.length;
            }
        }

        function onEditingFinished() {
            field.formatDate();
        }
    }

    Item {
        anchors.right: field.background.right
        anchors.rightMargin: 12
        anchors.verticalCenter: field.background.verticalCenter
        width: 24
        height: 24

        Controls.ToolButton {
            id: calendarButton

            objectName: "calendarButton"
            anchors.centerIn: parent
            icon.source: FluidControls.Utils.iconUrl("action/event")
            enabled: !field.readOnly
            onClicked: {
                field.formatDate();
                GlobalDialogs.getDateDialog(Controls.Overlay.overlay, field.selectedDate, function(date) {
                    field.selectedDate = date;
                    field.text = Qt.formatDate(date, field.dateFormat);
                }, field.locale);
            }
        }
    }

    Component.onCompleted: text = Qt.formatDate(selectedDate, dateFormat)
}
