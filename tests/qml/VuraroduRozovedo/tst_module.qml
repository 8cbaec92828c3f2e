import QtQuick
import QtQuick.Controls.Material
import QtTest
import VuraroduRozovedo 1.0 as EM

// The module as screens import it: QML-only use resolves, the native types are creatable, and
// the Material settings Qt 6.4 lacks are read on the item itself, never inherited.
TestCase {
    id: testCase
    name: "Module"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: outlinedParentComponent

        Item {
            property alias field: field

            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            EM.MaterialStyle.roundedScale: EM.MaterialStyle.LargeScale

            EM.TextField {
                id: field
                label: "Inner"
            }
        }
    }

    function test_qmlOnlyImportResolves() {
        const object = Qt.createQmlObject("import QtQuick; import VuraroduRozovedo 1.0; "
                                          + "Item { HardMouseScroll { } ZoomPanArea { } }", testCase);
        verify(object);
        object.destroy();
    }

    function test_nativeTypesCreatable() {
        const object = Qt.createQmlObject("import QtQuick; import VuraroduRozovedo 1.0 as EM; "
                                          + "Item { EM.MaterialTextContainer { } }", testCase);
        verify(object);
        compare(object.children[0].animationDuration, 300);
        object.destroy();
    }

    function test_styleNotInherited() {
        const holder = createTemporaryObject(outlinedParentComponent, testCase);
        compare(holder.EM.MaterialStyle.containerStyle, EM.MaterialStyle.Outlined);
        compare(holder.field.EM.MaterialStyle.containerStyle, EM.MaterialStyle.Filled);
        compare(holder.field.background.filled, true);
        compare(holder.field.implicitHeight, 56);
        compare(holder.field.EM.MaterialStyle.roundedScale, EM.MaterialStyle.NotRounded);
        holder.field.EM.MaterialStyle.containerStyle = EM.MaterialStyle.Outlined;
        compare(holder.field.background.filled, false);
        compare(holder.field.implicitHeight, 62);
    }

    function test_roundedScaleRadii_data() {
        return [
            { tag: "NotRounded", scale: EM.MaterialStyle.NotRounded, radius: 0 },
            { tag: "ExtraSmallScale", scale: EM.MaterialStyle.ExtraSmallScale, radius: 4 },
            { tag: "SmallScale", scale: EM.MaterialStyle.SmallScale, radius: 8 },
            { tag: "MediumScale", scale: EM.MaterialStyle.MediumScale, radius: 12 },
            { tag: "LargeScale", scale: EM.MaterialStyle.LargeScale, radius: 16 },
            { tag: "ExtraLargeScale", scale: EM.MaterialStyle.ExtraLargeScale, radius: 28 },
            { tag: "FullScale", scale: EM.MaterialStyle.FullScale, radius: 1000 }
        ];
    }

    function test_roundedScaleRadii(data) {
        const holder = createTemporaryObject(outlinedParentComponent, testCase);
        holder.EM.MaterialStyle.roundedScale = data.scale;
        compare(holder.EM.MaterialStyle.radius, data.radius);
    }
}
