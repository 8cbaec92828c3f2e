import QtQuick
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import SortFilterProxyModel 0.2
import VuraroduRozovedo as EM

// Picker of one device, zone, plan part, button, indicator or camera, by uid. Only a choice
// the user makes is reported: an entity that leaves the list (deleted, or the models refilling
// after a reconnect) keeps the value and shows the field in error, so a stored reference is
// never cleared behind the user's back.
EM.MenuFieldWithSearch {
    id: field

    property var fieldValue: ""
    property var definition: ({})
    property string description
    property string type: definition && definition.entityType ? definition.entityType : ""
    readonly property alias sortModel: sortModel
    readonly property var source: sourceFor(type)
    readonly property bool filterEnabled: !!(definition && definition.filter && definition.filter.length > 0)
    // The referenced entity is not among the rows.
    readonly property bool missing: fieldValue !== undefined && fieldValue !== null
                                    && String(fieldValue) !== "" && selectedIndex < 0

    signal propertyValueChanged(var value)

    function sourceFor(kind) {
        switch (kind) {
        case "device":
            return {"model": devicesListModel, "text": "prettyString", "section": "zoneUid",
                    "title": qsTr("Устройства")};
        case "zone":
            return {"model": zonesListModel, "text": "name", "section": "partUid",
                    "title": qsTr("Зоны")};
        case "part":
            return {"model": shopPartsListModel, "text": "name", "section": "",
                    "title": qsTr("Объекты")};
        case "button":
            return {"model": buttonsListModel, "text": "name", "section": "partUid",
                    "title": qsTr("Кнопки")};
        case "indicator":
            return {"model": indicatorsListModel, "text": "label", "section": "partUid",
                    "title": qsTr("Индикаторы")};
        case "camera":
            return {"model": view3DCameraPointsListModel, "text": "name", "section": "partUid",
                    "title": qsTr("Камеры")};
        default:
            return {"model": null, "text": "uid", "section": "", "title": ""};
        }
    }

    function selectByUid(uid) {
        if (uid === undefined || uid === null || String(uid) === "") {
            selectedIndex = -1;
            selectedText = "";
            return;
        }
        select("uid", uid);
    }

    label: description
    dialogTitle: source.title
    textRole: source.text
    elide: Text.ElideLeft
    selectedIndex: -1
    model: sortModel
    hasError: missing
    errorText: missing ? qsTr("Объект не найден") : ""
    list.section.property: source.section
    list.section.criteria: ViewSection.FullString
    list.section.delegate: FluidControls.Subheader {
        id: sectionHeading

        objectName: "entitySectionHeading"
        // Through the context property "section": a heading the list takes back from its
        // cache for another section gets the new uid only there.
        readonly property string sectionUid: typeof section === "string" ? section : ""

        width: ListView.view ? ListView.view.width : implicitWidth
        leftPadding: 16
        rightPadding: 16
        color: field.Material.accentColor
        text: sectionItem.item && sectionItem.item.name !== undefined ? String(sectionItem.item.name)
                                                                      : "------"

        // The zone or plan part that heads the section.
        EM.ModelItemObserver {
            id: sectionItem

            sourceModel: field.source.section === "zoneUid" ? zonesListModel
                       : field.source.section === "partUid" ? shopPartsListModel : null
            followRoleName: "uid"
            followValue: sectionHeading.sectionUid
            roles: ["uid", "name"]
            followItemAfterSort: true
        }
    }
    list.header: FluidControls.ListItem {
        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 56
        text: qsTr("<Не выбрано>")
        highlighted: field.selectedIndex < 0
        onClicked: field.chooseNothing()
    }

    function chooseNothing() {
        popup.close();
        selectedIndex = -1;
        selectedText = "";
        itemSelected(-1);
        if (String(fieldValue) !== "")
            propertyValueChanged("");
    }

    onItemSelected: index => {
        if (index < 0)
            return;
        const uid = String(get(index).uid);
        if (uid !== fieldValue)
            propertyValueChanged(uid);
    }
    onFieldValueChanged: selectByUid(fieldValue)
    onCountChanged: reselect.restart()
    Component.onCompleted: selectByUid(fieldValue)

    // Once the rows have settled; a timer of the field's own dies with it, where a deferred
    // call would reach a field destroyed with its tile.
    Timer {
        id: reselect

        interval: 0
        onTriggered: field.selectByUid(field.fieldValue)
    }

    SortFilterProxyModel {
        id: sortModel

        sourceModel: field.source.model
        sorters: RoleSorter { roleName: "sort" }
        filters: AllOf {
            ValueSetFilter {
                enabled: field.filterEnabled
                roleName: field.type === "device" ? "url" : "name"
                values: field.filterEnabled ? Array.from(field.definition.filter) : []
            }
        }
    }
}
