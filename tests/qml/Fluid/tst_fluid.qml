import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtTest
import Fluid.Controls 1.1 as FluidControls
import Fluid.Core 1.0 as FluidCore
import Fluid.Controls 1.0 as FluidControlsOld
import roboto_fonts 1.0
import TarvikTest 1.0

TestCase {
    id: testCase
    name: "Fluid"
    when: windowShown
    visible: true
    width: 200
    height: 200

    property int triggered: 0

    Component {
        id: galleryWindow

        FluidControls.ApplicationWindow {
            width: 640
            height: 600
            visible: true
            title: "Fluid gallery"
            font.family: RobotoFontLoader.regularFamily
            Material.primary: Material.Indigo
            Material.accent: Material.Pink

            initialPage: FluidControls.Page {
                title: "Gallery"
                leftAction: FluidControls.Action { icon.name: "navigation/menu"; text: "Menu" }
                actions: [
                    FluidControls.Action { icon.name: "action/search"; text: "Search"; onTriggered: ++testCase.triggered },
                    FluidControls.Action { icon.name: "content/add"; text: "Add" },
                    FluidControls.Action { icon.name: "action/settings"; text: "Settings" },
                    FluidControls.Action { icon.name: "action/delete"; text: "Delete"; visible: false },
                    FluidControls.Action { icon.name: "action/info"; text: "About" },
                    FluidControls.Action { icon.name: "content/sort"; text: "Sort" }
                ]

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 0
                    spacing: 0

                    FluidControls.Subheader { text: "Labels"; Layout.fillWidth: true }
                    ColumnLayout {
                        Layout.leftMargin: 16
                        spacing: 4
                        FluidControls.DisplayLabel { text: "Display" }
                        FluidControls.HeadlineLabel { text: "Headline" }
                        FluidControls.TitleLabel { text: "Title" }
                        FluidControls.SubheadingLabel { text: "Subheading" }
                        FluidControls.BodyLabel { text: "Body, level 1" }
                        FluidControls.BodyLabel { text: "Body, level 2"; level: 2 }
                        FluidControls.CaptionLabel { text: "Caption" }
                        FluidControls.DialogLabel { text: "Dialog" }
                    }
                    FluidControls.ThinDivider { Layout.fillWidth: true; Layout.topMargin: 8 }
                    FluidControls.ListItem {
                        objectName: "listItem"
                        text: "Boiler room"
                        subText: "Second floor, north wing"
                        valueText: "21.5 °C"
                        icon.name: "action/search"
                        showDivider: true
                        Layout.fillWidth: true
                    }
                    FluidControls.ListItem {
                        text: "Highlighted row"
                        icon.name: "alert/error"
                        highlighted: true
                        rightItem: Controls.Switch { checked: true }
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        Layout.margins: 16
                        spacing: 16
                        FluidControls.Icon { name: "action/search"; color: Material.color(Material.Blue); size: 48 }
                        FluidControls.Icon { name: "alert/error"; color: Material.color(Material.Red); size: 48 }
                        FluidControlsOld.Icon { name: "action/alarm"; size: 48 }
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }

    Component {
        id: plainPage
        FluidControls.Page { title: "Plain" }
    }

    Component {
        id: iconComponent
        FluidControls.Icon { size: 48 }
    }

    // The provider's image over black: what is white was drawn.
    Component {
        id: imageComponent
        Rectangle {
            property alias source: image.source
            property alias status: image.status
            property alias sourceSize: image.sourceSize
            width: 48
            height: 48
            color: "black"
            Image { id: image; anchors.fill: parent; sourceSize: Qt.size(48, 48) }
        }
    }

    // How many pixels of the grab are close to the colour, and whether a corner is clear.
    function countPixels(image, color) {
        let count = 0
        for (let x = 0; x < image.width; ++x) {
            for (let y = 0; y < image.height; ++y) {
                if (Math.abs(image.red(x, y) - color.r * 255) < 40
                        && Math.abs(image.green(x, y) - color.g * 255) < 40
                        && Math.abs(image.blue(x, y) - color.b * 255) < 40
                        && image.alpha(x, y) > 200)
                    ++count
            }
        }
        return count
    }

    function test_gallery() {
        const window = createTemporaryObject(galleryWindow, testCase)
        verify(window)
        tryCompare(window, "active", true, TestSupport.waitMs)
        const bar = window.appBar
        verify(bar)
        compare(bar.title, "Gallery")
        compare(bar.visibleActions.length, 5)
        compare(bar.shownActions.length, 3)
        compare(bar.overflowActions.length, 2)
        compare(bar.overflowActions[0].text, "About")

        const overflowMenu = findChild(bar, "overflowMenu")
        verify(overflowMenu)
        overflowMenu.open()
        tryCompare(overflowMenu, "opened", true, TestSupport.waitMs)
        wait(50)
        verify(TestSupport.screenshot(window.contentItem.parent, "fluid-gallery"))
        overflowMenu.close()
        tryCompare(overflowMenu, "visible", false, TestSupport.waitMs)
        compare(window.pageStack.currentItem.canGoBack, false)
    }

    function test_pageStack() {
        const window = createTemporaryObject(galleryWindow, testCase)
        tryCompare(window, "active", true, TestSupport.waitMs)
        const first = window.pageStack.currentItem
        const second = window.pageStack.push(plainPage)
        tryCompare(window.pageStack, "busy", false, TestSupport.waitMs)
        compare(window.appBar.title, "Plain")
        verify(second.canGoBack)
        verify(second.pop())
        tryCompare(window.pageStack, "busy", false, TestSupport.waitMs)
        compare(window.pageStack.currentItem, first)
        compare(window.appBar.title, "Gallery")
        verify(!first.pop())
    }

    function test_tintedIcon_data() {
        return [
            { tag: "search, blue", name: "action/search", color: "#2196f3" },
            { tag: "error, red", name: "alert/error", color: "#f44336" },
        ]
    }

    function test_tintedIcon(data) {
        const icon = createTemporaryObject(iconComponent, testCase, { name: data.name, color: data.color })
        tryCompare(icon, "valid", true, TestSupport.waitMs)
        waitForRendering(icon, TestSupport.waitMs)
        const image = grabImage(icon)
        const tinted = countPixels(image, Qt.color(data.color))
        verify(tinted > 100, "tinted pixels: " + tinted)
        // The corners of a Material glyph's square stay clear: the window's white shows.
        verify(Qt.colorEqual(image.pixel(0, 0), "white"))
        verify(Qt.colorEqual(image.pixel(47, 47), "white"))
    }

    function test_badTint_data() {
        return [
            { tag: "not hex", colour: "nothex" },
            { tag: "five digits", colour: "12345" },
            { tag: "ten digits", colour: "ff00ff0000" },
            { tag: "name", colour: "red" },
        ]
    }

    // A colour the provider cannot read draws the glyph white, with a warning.
    function test_badTint(data) {
        ignoreWarning('Bad colour "' + data.colour + '" for the Material icon "action/search": drawn white')
        const image = createTemporaryObject(imageComponent, testCase,
                                            { source: "image://materialicons/action/search?color=" + data.colour })
        tryCompare(image, "status", Image.Ready, TestSupport.waitMs)
        waitForRendering(image, TestSupport.waitMs)
        const grab = grabImage(image)
        verify(countPixels(grab, Qt.color("white")) > 100)
    }

    // The largest icon the provider draws, and one past it: drawn at the largest, with a
    // warning, not allocated as asked.
    function test_iconSizeBound_data() {
        return [
            { tag: "largest", size: 2048, warned: false },
            { tag: "one past", size: 2049, warned: true },
            { tag: "far past", size: 100000, warned: true },
        ]
    }

    function test_iconSizeBound(data) {
        if (data.warned)
            ignoreWarning('The Material icon "action/search" asked at ' + data.size + "x"
                          + data.size + " is drawn at most 2048x2048")
        const image = createTemporaryObject(imageComponent, testCase,
                                            { source: "image://materialicons/action/search?color=ff0000",
                                              sourceSize: Qt.size(data.size, data.size) })
        tryCompare(image, "status", Image.Ready, TestSupport.waitMs)
    }

    function test_providerDrawsWhite() {
        const image = createTemporaryObject(imageComponent, testCase,
                                            { source: FluidControls.Utils.iconUrl("action/search") })
        tryCompare(image, "status", Image.Ready, TestSupport.waitMs)
        waitForRendering(image, TestSupport.waitMs)
        const grab = grabImage(image)
        verify(countPixels(grab, Qt.color("white")) > 100)
        verify(Qt.colorEqual(grab.pixel(0, 0), "black"))
    }

    function test_unknownIcon() {
        ignoreWarning('No Material icon named "action/no_such_icon"')
        const image = createTemporaryObject(imageComponent, testCase,
                                            { source: "image://materialicons/action/no_such_icon" })
        tryCompare(image, "status", Image.Ready, TestSupport.waitMs)
        compare(image.sourceSize.width, 48)
        waitForRendering(image, TestSupport.waitMs)
        const grab = grabImage(image)
        compare(countPixels(grab, Qt.color("white")), 0)
    }

    function test_utilities() {
        compare(FluidControls.Utils.iconUrl("action/search"), "image://materialicons/action/search")
        compare(FluidControls.Utils.iconUrl(""), "")
        verify(FluidControls.Color.isDarkColor("#000000"))
        verify(FluidControls.Color.isDarkColor("#3f51b5"))
        verify(!FluidControls.Color.isDarkColor("#ffffff"))
        verify(!FluidControls.Color.isDarkColor("#ffeb3b"))
        verify(!FluidControls.Color.isDarkColor("transparent"))
        const faded = FluidControls.Color.transparent("#ff0000", 0.7)
        fuzzyCompare(faded.a, 0.7, 0.01)
        compare(faded.r, 1)
        compare(FluidCore.Device.gridUnit, 64)
        compare(FluidControls.Units.smallSpacing, 8)
        compare(FluidControls.Units.mediumDuration, 200)
    }

    function test_clipboard() {
        FluidCore.Clipboard.text = "TarvikDured schedule data {}"
        tryCompare(FluidCore.Clipboard, "text", "TarvikDured schedule data {}", TestSupport.waitMs)
    }

    function test_fonts_data() {
        return [
            { tag: "Magistral", source: "qrc:/fonts/MagistralC-Bold.otf" },
            { tag: "Gotham Pro regular", source: "qrc:/fonts/GothamPro/GothamProRegular.ttf" },
            { tag: "Gotham Pro bold", source: "qrc:/fonts/GothamPro/GothamProBold.ttf" },
            { tag: "Droid Sans Mono", source: "qrc:/fonts/DroidSansMono.ttf" },
        ]
    }

    function test_fonts(data) {
        compare(RobotoFontLoader.regularFamily, "Roboto")
        const loader = Qt.createQmlObject('import QtQuick; FontLoader {}', testCase)
        loader.source = data.source
        tryCompare(loader, "status", FontLoader.Ready, TestSupport.waitMs)
        verify(loader.name !== "")
        loader.destroy()
    }
}
