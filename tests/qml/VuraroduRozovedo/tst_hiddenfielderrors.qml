import QtQuick
import QtQuick.Controls as Controls
import QtTest
import VuraroduRozovedo 1.0 as EM
import TarvikTest 1.0

// Every field that counts its error into the tally of the page that saves it: typed into until
// it is marked, then hidden with the part of the page that holds it, as a tab not shown is. A
// field out of sight counts as the spin box does: not at all, and again once it shows; its
// end takes its count with it.
Item {
    id: root

    width: 800
    height: 600

    Component {
        id: tallyComponent

        QtObject {
            property int fieldsInError: 0
        }
    }

    // The part of the page that holds the field.
    Component {
        id: holderComponent

        Item {
            width: 600
            height: 200
        }
    }

    Component {
        id: spinComponent

        EM.Spinbox {
            width: 240
            minimumValue: 100
            maximumValue: 200
            value: 150
        }
    }

    Component {
        id: intervalComponent

        EM.MillisecondIntervalSelector {
            width: 500
            milliseconds: 2000
            maxMs: 5000
        }
    }

    Component {
        id: timeComponent

        EM.TimePicker {
            width: 240
            label: "Время"
        }
    }

    Component {
        id: dateComponent

        EM.DatePicker {
            width: 240
            label: "Дата"
        }
    }

    Controls.Button {
        id: focusSink

        x: 700
        y: 560
        text: "Другое"
    }

    TestCase {
        name: "HiddenFieldErrors"
        when: windowShown

        // The text input a person types into.
        function typeInto(input, text) {
            input.forceActiveFocus();
            input.selectAll();
            keyClick(Qt.Key_Delete);
            for (const ch of text)
                keyClick(ch);
        }

        function test_hiddenFieldCountsNoError_data() {
            return [
                { tag: "spin box", component: spinComponent, typed: "201",
                  input: field => field.textInput },
                { tag: "interval selector", component: intervalComponent, typed: "9",
                  input: field => field.valueField.textInput },
                { tag: "time", component: timeComponent, typed: "25:00:00",
                  input: field => field.textInput },
                { tag: "date", component: dateComponent, typed: "2024-02-30",
                  input: field => field.textInput }
            ];
        }

        function test_hiddenFieldCountsNoError(data) {
            const tally = createTemporaryObject(tallyComponent, root);
            const holder = createTemporaryObject(holderComponent, root);
            const field = data.component.createObject(holder, { errorTally: tally });
            verify(field);
            compare(tally.fieldsInError, 0);
            typeInto(data.input(field), data.typed);
            focusSink.forceActiveFocus();
            verify(field.hasError);
            compare(tally.fieldsInError, 1);
            holder.visible = false;
            verify(field.hasError, "still marked, only out of sight");
            compare(tally.fieldsInError, 0, "a field out of sight counted in error");
            holder.visible = true;
            compare(tally.fieldsInError, 1);
            field.destroy();
            tryCompare(tally, "fieldsInError", 0, TestSupport.waitMs);
        }
    }
}
