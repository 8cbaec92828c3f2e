import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo

// The clock behind the time field's button, opened through GlobalDialogs for a whole time or
// for one of its parts. The result keeps the date of the time it was opened with.
Dialog {
    id: dialog

    property var selectedCallback: null
    property date selectedTime: new Date()
    property var selectableModes: [FluidControls.TimeSelector.Hour, FluidControls.TimeSelector.Minute,
                                   FluidControls.TimeSelector.Second]

    function openWith(modes, time, callback) {
        selectableModes = modes;
        selectedCallback = callback;
        selectedTime = time;
        open();
    }

    function getTime(time, callback) {
        openWith([FluidControls.TimeSelector.Hour, FluidControls.TimeSelector.Minute,
                  FluidControls.TimeSelector.Second], time, callback);
    }

    function getHour(time, callback) {
        openWith([FluidControls.TimeSelector.Hour], time, callback);
    }

    function getMinute(time, callback) {
        openWith([FluidControls.TimeSelector.Minute], time, callback);
    }

    function getSecond(time, callback) {
        openWith([FluidControls.TimeSelector.Second], time, callback);
    }

    topPadding: 0
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    Material.background: Material.primaryColor

    FluidControls.TimePicker {
        id: picker

        // The header's texts are white: on the main window's primary colour, a light grey, they
        // would not show. The accent, as the statistics' month and year pickers head theirs.
        Material.primary: dialog.Material.theme === Material.Dark ? dialog.Material.dialogColor
                                                                  : dialog.Material.accent

        function accept() {
            if (!dialog.selectedCallback)
                return;
            const time = new Date(picker.selectedTime.getTime());
            time.setFullYear(dialog.selectedTime.getFullYear(), dialog.selectedTime.getMonth(),
                             dialog.selectedTime.getDate());
            dialog.selectedTime = time;
            dialog.selectedCallback(time);
        }

        orientation: FluidControls.TimePicker.Portrait
        prefer24Hour: true
        locale: dialog.locale
        selectedTime: dialog.selectedTime
        selectableModes: dialog.selectableModes
    }
}
