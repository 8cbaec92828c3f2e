import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// The calendar behind the date field's button, opened through GlobalDialogs.
Dialog {
    id: dialog

    property var dateCallback: null
    property date selectedDate: new Date()

    function getDate(date, callback) {
        selectedDate = date;
        dateCallback = callback;
        open();
    }

    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    Material.background: Material.primaryColor

    FluidControls.DatePicker {
        id: picker

        // The header's texts are white: on the main window's primary colour, a light grey, they
        // would not show. The accent, as the statistics' month and year pickers head theirs.
        Material.primary: dialog.Material.theme === Material.Dark ? dialog.Material.dialogColor
                                                                  : dialog.Material.accent

        function accept() {
            dialog.selectedDate = picker.selectedDate;
            if (dialog.dateCallback)
                dialog.dateCallback(dialog.selectedDate);
        }

        orientation: FluidControls.DatePicker.Portrait
        selectedDate: dialog.selectedDate
        locale: dialog.locale
        weekNumberVisible: false
    }
}
