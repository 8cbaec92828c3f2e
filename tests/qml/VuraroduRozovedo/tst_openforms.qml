import QtQuick
import QtQuick.Controls as Controls
import QtTest
import VuraroduRozovedo 1.0 as EM

// Whether a form is open over a screen: only a popup the screen declares, at any depth of its
// items, and only while it is open. A popup of another screen or of the window holds nothing
// of this one (the settings page keeps its tab only under a form of its own shown tab).
TestCase {
    id: testCase
    name: "OpenForms"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Item {
        id: screen
        anchors.fill: parent

        Controls.Dialog {
            id: ownForm
            width: 200
            height: 100
        }

        Item {
            anchors.fill: parent

            Item {
                anchors.fill: parent

                Controls.Popup {
                    id: nestedForm
                    width: 200
                    height: 100
                }
            }
        }
    }

    Item {
        id: otherScreen
        anchors.fill: parent

        Controls.Dialog {
            id: otherForm
            width: 200
            height: 100
        }
    }

    Controls.Dialog {
        id: windowForm
        width: 200
        height: 100
    }

    function cleanup() {
        for (const form of [ownForm, nestedForm, otherForm, windowForm])
            form.close()
        tryVerify(() => !ownForm.visible && !nestedForm.visible && !otherForm.visible
                  && !windowForm.visible)
    }

    function test_over_data() {
        return [
            { tag: "nothing open", open: null, over: false },
            { tag: "the screen's own form", open: ownForm, over: true },
            { tag: "a form of an item inside the screen", open: nestedForm, over: true },
            { tag: "another screen's form", open: otherForm, over: false },
            { tag: "the window's form", open: windowForm, over: false },
        ]
    }

    function test_over(data) {
        if (data.open) {
            data.open.open()
            tryVerify(() => data.open.opened)
        }
        compare(EM.OpenForms.over(screen), data.over)
    }

    function test_closedFormHoldsNothing() {
        ownForm.open()
        tryVerify(() => ownForm.opened)
        verify(EM.OpenForms.over(screen))
        ownForm.close()
        tryVerify(() => !ownForm.visible)
        verify(!EM.OpenForms.over(screen))
    }

    function test_noScreen() {
        windowForm.open()
        tryVerify(() => windowForm.opened)
        verify(!EM.OpenForms.over(null))
    }
}
