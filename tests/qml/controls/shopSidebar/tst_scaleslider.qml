import QtQuick
import QtQuick.Controls.Material
import QtTest
import controls.shopSidebar 1.0
import TarvikTest 1.0

// The scale slider driven by clicks on its buttons: the tenth grid and its bounds from both
// sides, values off the grid, a raised minimum, reset, the percentage of every tenth, and the
// lock.
TestCase {
    id: testCase
    name: "ScaleSlider"
    when: windowShown
    visible: true
    width: 400
    height: 100

    Component {
        id: sliderComponent

        Item {
            property alias slider: slider
            width: 352
            height: 48

            ScaleSlider {
                id: slider
                anchors.fill: parent
            }
        }
    }

    SignalSpy {
        id: lockSpy
        signalName: "lockButtonClicked"
    }

    function button(slider, name) {
        const found = findChild(slider, name)
        verify(found, name)
        return found
    }

    function press(slider, name, times) {
        const target = button(slider, name)
        for (let i = 0; i < times; ++i)
            mouseClick(target)
    }

    function makeSlider() {
        const holder = createTemporaryObject(sliderComponent, testCase)
        verify(holder)
        return holder.slider
    }

    // Each press's value, from the start value, until the bound stops the steps.
    function test_steps_data() {
        return [
            { tag: "down from 100% to the default minimum", start: 1, button: "scaleDecreaseButton",
              presses: 10, minimum: 0.1, maximum: 4,
              values: [0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1, 0.1] },
            { tag: "up from 390% to the default maximum", start: 3.9, button: "scaleIncreaseButton",
              presses: 2, minimum: 0.1, maximum: 4, values: [4, 4] },
            { tag: "off the grid, down", start: 0.57, button: "scaleDecreaseButton",
              presses: 1, minimum: 0.1, maximum: 4, values: [0.5] },
            { tag: "off the grid, up", start: 0.57, button: "scaleIncreaseButton",
              presses: 1, minimum: 0.1, maximum: 4, values: [0.7] },
            { tag: "raised minimum", start: 0.5, button: "scaleDecreaseButton",
              presses: 3, minimum: 0.37, maximum: 4, values: [0.4, 0.4, 0.4] },
            { tag: "lowered maximum", start: 1.5, button: "scaleIncreaseButton",
              presses: 3, minimum: 0.1, maximum: 1.75, values: [1.6, 1.7, 1.7] },
        ]
    }

    function test_steps(data) {
        const slider = makeSlider()
        slider.minimumValue = data.minimum
        slider.maximumValue = data.maximum
        slider.value = data.start
        for (let i = 0; i < data.presses; ++i) {
            press(slider, data.button, 1)
            fuzzyCompare(slider.value, data.values[i], 1e-9, "press " + (i + 1))
        }
    }

    function test_percentOfEveryTenth() {
        const slider = makeSlider()
        const reset = button(slider, "scaleResetButton")
        slider.value = 0.1
        compare(reset.text, "10%")
        // Up the whole grid by the button: every tenth shows its whole percentage.
        for (let tenths = 2; tenths <= 40; ++tenths) {
            press(slider, "scaleIncreaseButton", 1)
            compare(reset.text, (tenths * 10) + "%")
        }
        slider.value = 0.755
        compare(reset.text, "75%")
    }

    function test_resetIgnoresBounds() {
        const slider = makeSlider()
        slider.minimumValue = 2
        slider.value = 3
        press(slider, "scaleResetButton", 1)
        compare(slider.value, 1)
    }

    function test_lock() {
        const slider = makeSlider()
        lockSpy.target = slider
        lockSpy.clear()
        slider.value = 2
        press(slider, "scaleLockButton", 1)
        compare(slider.locked, true)
        compare(lockSpy.count, 1)
        compare(lockSpy.signalArguments[0][0], true)
        for (const name of ["scaleDecreaseButton", "scaleResetButton", "scaleIncreaseButton"])
            compare(button(slider, name).enabled, false, name)
        press(slider, "scaleIncreaseButton", 1)
        compare(slider.value, 2)
        // The owner still moves it.
        slider.value = 3
        compare(button(slider, "scaleResetButton").text, "300%")
        press(slider, "scaleLockButton", 1)
        compare(lockSpy.signalArguments[1][0], false)
        press(slider, "scaleIncreaseButton", 1)
        compare(slider.value, 3.1)
    }

    function test_hiddenLockAndLabel() {
        const slider = makeSlider()
        const lock = button(slider, "scaleLockButton")
        const reset = button(slider, "scaleResetButton")
        const before = reset.x
        slider.showLockButton = false
        slider.locked = true
        compare(lock.visible, false)
        compare(slider.locked, true)
        slider.text = ""
        waitForRendering(slider, TestSupport.waitMs)
        verify(reset.x < before)
    }
}
