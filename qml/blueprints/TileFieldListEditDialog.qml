import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import VuraroduRozovedo as EM
import controls

// Edits one list value element by element or as one text (number lists also take ranges such
// as "1-5"), within its length bounds and, when given, its element limits. The caller's list is
// copied: it changes only through the callback on OK. A caller that names the field the list
// is of (`owner`, whose `fieldValue` follows the record it shows) has the dialog follow it
// through the editors' shared merge: what another station saved there meanwhile reaches the
// list while it is not edited here, an edit here is kept and a clash is named (and the callback
// told that its list goes over that change, so that the owner's editor says so at its save);
// and a field gone meanwhile (its node removed elsewhere) is said on OK, not written to.
EM.Dialog {
    id: dialog

    // One text expands to at most this many values; a longer one stays as typed, in error.
    readonly property int maxExpandedValues: 10000

    property string type: "void"
    property int minLength: 0
    property int maxLength: -1
    property var list: []
    property bool typeSelectorEnabled: false
    property int typeSelectorIndex: 0
    property var callback: function(list, type) {}
    property var elementLimits: null
    // The field whose value is edited, where the caller gave it; null once it is gone.
    property Item owner: null
    property bool ownerGiven: false
    // The owner's value as the list of the element type the dialog opened with.
    property var ownerList: []
    property string openedType: "void"
    property string fieldName: ""
    // Off where the dialog's owner says in its own words what a lost connection does to it.
    property bool tellsLostConnection: true
    // A range's bounds lie within ±2^53, where a double still counts by one.
    readonly property real largestRangeBound: 9007199254740992
    // The text page's last text held a range beyond the expansion bound, or a range whose
    // bounds lie past the largest.
    property bool textOverflow: false
    property bool rangeOutOfBounds: false
    // Raised by element edits, which change the list in place without republishing it.
    property int elementRevision: 0
    // The texts typed into elements and not yet confirmed, by the element's index: edits of
    // the list all the same. An element's field goes with its text (a list set anew makes
    // every field anew).
    property var typedElements: ({})
    // The element fields shown marked: a number past the element's limits stays as typed.
    property int fieldsInError: 0
    // This showing named a clash: another station changed the list while it was edited here.
    property bool clashNamed: false
    readonly property bool isValid: {
        elementRevision;
        return checkValid(list, type, minLength, maxLength, elementLimits) && !textOverflow
                && !rangeOutOfBounds && fieldsInError === 0;
    }
    readonly property var types: [
        {"type": "void", "text": qsTr("<Не выбран>")},
        {"type": "integer", "text": qsTr("Целое число")},
        {"type": "double", "text": qsTr("Дробное число")},
        {"type": "bool", "text": qsTr("Логическое значение")},
        {"type": "string", "text": qsTr("Строка")},
        {"type": "enum", "text": qsTr("Перечисление")},
        {"type": "entity", "text": qsTr("Объект")}
    ]

    // `source`, optional: {"owner": the field, "name": its name in the notices}.
    function showEditor(elementType, editableType, data, minimum, maximum, resultCallback, source) {
        let name = "void";
        let limits = null;
        if (typeof elementType === "string") {
            name = elementType === "" ? "void" : elementType;
        } else if (elementType !== null && typeof elementType === "object" && !Array.isArray(elementType)) {
            limits = elementType;
            name = elementType.type ? String(elementType.type) : "void";
        }
        // Anything that is neither a text nor a map names no type: it counts as "void".
        elementLimits = limits;
        type = name;
        textOverflow = false;
        rangeOutOfBounds = false;
        typeSelectorEnabled = limits === null && (editableType === true || name === "void");
        minLength = minimum === undefined || minimum === null ? 0 : minimum;
        maxLength = maximum === undefined || maximum === null ? -1 : maximum;
        let index = 0;
        for (let i = 0; i < types.length; ++i) {
            if (types[i].type === name) {
                index = i;
                break;
            }
        }
        typeSelectorIndex = index;
        let copy = data !== undefined && data !== null && data.length !== undefined ? Array.from(data) : [];
        const fill = defaultElement(name);
        while (minLength > 0 && copy.length < minLength && fill !== undefined)
            copy.push(fill);
        if (maxLength >= 0 && copy.length > maxLength)
            copy = copy.slice(0, maxLength);
        callback = typeof resultCallback === "function" ? resultCallback : function(list, type) {};
        console.log("Element def:", JSON.stringify(limits));
        console.log("Elements:", JSON.stringify(copy));
        // The list reaches the pages converted to the element type, as its text reads back.
        list = parseText(listText(copy), name).list;
        openedType = name;
        owner = source && source.owner ? source.owner : null;
        ownerGiven = owner !== null;
        fieldName = source && source.name !== undefined ? String(source.name) : "";
        ownerList = list;
        clashNamed = false;
        open();
    }

    // The owner's value as the pages hold a list: of the element type, as its text reads back.
    function followOwner() {
        if (!owner)
            return;
        const value = owner.fieldValue;
        const copy = value !== undefined && value !== null && value.length !== undefined ? Array.from(value) : [];
        ownerList = parseText(listText(copy), openedType).list;
    }

    function addToList() {
        const element = defaultElement(type);
        if (element === undefined)
            return;
        const copy = list.slice();
        copy.push(element);
        list = copy;
    }

    function removeAt(index) {
        const copy = list.slice();
        copy.splice(index, 1);
        list = copy;
    }

    // A text being typed into an element, undefined once none is.
    function typeElement(index, text) {
        const typed = Object.assign({}, typedElements);
        if (text === undefined)
            delete typed[index];
        else
            typed[index] = text;
        typedElements = typed;
    }

    // The list as its fields show it: an element being typed into holds what is typed.
    function shownList() {
        const shown = Array.from(list);
        for (const key in typedElements) {
            const index = Number(key);
            if (index < shown.length)
                shown[index] = typedElements[key];
        }
        return shown;
    }

    // Writes an element in place: the rows stay as they are, so the editor keeps its focus.
    function setElement(index, value) {
        if (index < 0 || index >= list.length)
            return;
        list[index] = value;
        ++elementRevision;
    }

    function changeType(newType) {
        type = newType;
        textOverflow = false;
        rangeOutOfBounds = false;
        list = convertList(list, newType);
    }

    function defaultElement(elementType) {
        switch (elementType) {
        case "integer":
        case "enum":
        case "double":
            return 0;
        case "bool":
            return false;
        case "string":
        case "entity":
            return "";
        default:
            return undefined;
        }
    }

    function convertElement(element, elementType) {
        switch (elementType) {
        case "integer":
        case "enum":
        case "double": {
            const number = Number(element);
            return isNaN(number) ? 0 : number;
        }
        case "string":
            return typeof element === "string" ? element
                 : element !== null && typeof element === "object" ? JSON.stringify(element)
                 : String(element);
        case "bool": {
            const number = Number(element);
            return !isNaN(number) && number !== 0;
        }
        default:
            return element;
        }
    }

    function convertList(source, elementType) {
        if (elementType === "void" || elementType === "entity")
            return [];
        const result = [];
        for (let i = 0; i < source.length; ++i)
            result.push(convertElement(source[i], elementType));
        return result;
    }

    function listText(source) {
        const parts = [];
        for (let i = 0; i < source.length; ++i)
            parts.push(JSON.stringify(source[i] === undefined ? null : source[i]));
        return parts.join(", ");
    }

    // "a-b" with a <= b becomes a, a + 1, ... b; a leading "-" is a sign, so "-5" stays -5 and
    // "-5--3" gives -5, -4, -3. Returns the text, whether the count bound stopped the expansion
    // and whether a bound lies past the largest: each value is the first plus a whole count,
    // since beyond 2^53 adding one to a double no longer changes it.
    function expandNumberRanges(text) {
        const number = "[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?";
        const range = new RegExp("^\\s*(" + number + ")\\s*-\\s*(" + number + ")\\s*$");
        const parts = text.split(",");
        let produced = 0;
        for (let i = 0; i < parts.length; ++i) {
            const match = range.exec(parts[i]);
            if (!match)
                continue;
            const first = Number(match[1]);
            const last = Number(match[2]);
            if (isNaN(first) || isNaN(last) || first > last)
                continue;
            if (Math.abs(first) > largestRangeBound || Math.abs(last) > largestRangeBound)
                return {"text": text, "overflow": false, "outOfBounds": true};
            const count = Math.floor(last - first) + 1;
            produced += count;
            if (produced > maxExpandedValues)
                return {"text": text, "overflow": true, "outOfBounds": false};
            const values = [];
            for (let step = 0; step < count; ++step)
                values.push(String(first + step));
            parts[i] = values.join(",");
        }
        return {"text": parts.join(","), "overflow": false, "outOfBounds": false};
    }

    // The list a text stands for: JSON first, else the pieces between commas as texts.
    function parseText(text, elementType) {
        let overflow = false;
        let outOfBounds = false;
        let source = text;
        if (elementType === "integer" || elementType === "double") {
            const expanded = expandNumberRanges(text);
            source = expanded.text;
            overflow = expanded.overflow;
            outOfBounds = expanded.outOfBounds;
        }
        let elements;
        if (source.trim() === "") {
            elements = [];
        } else {
            try {
                elements = JSON.parse("[" + source + "]");
            } catch (error) {
                elements = source.split(",");
            }
        }
        switch (elementType) {
        case "integer":
        case "double":
        case "enum":
        case "string":
        case "bool":
            elements = elements.map(element => convertElement(element, elementType));
            break;
        default:
            break;
        }
        return {"list": elements, "overflow": overflow, "outOfBounds": outOfBounds};
    }

    function updateRootList(text) {
        if (type === "void")
            return;
        const result = parseText(text, type);
        textOverflow = result.overflow;
        rangeOutOfBounds = result.outOfBounds;
        list = result.list;
    }

    // An expression that does not compile restricts nothing.
    function matches(pattern, text) {
        if (typeof pattern !== "string" || pattern === "")
            return true;
        let expression;
        try {
            expression = new RegExp(pattern);
        } catch (error) {
            return true;
        }
        return expression.test(text);
    }

    function bound(limits, key) {
        const value = limits[key];
        return value === undefined || value === null || isNaN(Number(value)) ? undefined : Number(value);
    }

    function elementValid(element, elementType, limits) {
        switch (elementType) {
        case "integer":
        case "double": {
            const number = Number(element);
            const low = bound(limits, "min");
            const high = bound(limits, "max");
            return !isNaN(number) && (low === undefined || number >= low)
                    && (high === undefined || number <= high);
        }
        case "string": {
            const text = element === undefined || element === null ? "" : String(element);
            const shortest = bound(limits, "minLength");
            const longest = bound(limits, "maxLength");
            return (shortest === undefined || text.length >= shortest)
                    && (longest === undefined || text.length <= longest)
                    && matches(limits.regex, text);
        }
        case "enum": {
            const items = limits.items ? limits.items.length : 0;
            const number = Number(element);
            return number >= 0 && number < items;
        }
        default:
            return true;
        }
    }

    function checkValid(source, elementType, minimum, maximum, limits) {
        if (source.length < minimum || (maximum !== -1 && source.length > maximum))
            return false;
        if (limits) {
            for (let i = 0; i < source.length; ++i) {
                if (!elementValid(source[i], elementType, limits))
                    return false;
            }
        }
        return true;
    }

    implicitWidth: 520
    contentWidth: implicitWidth - leftPadding - rightPadding
    positiveButton.enabled: isValid
    flickable.interactive: false
    flickable.clip: false
    flickableScrollbar.policy: Controls.ScrollBar.AlwaysOff
    flickableScrollbar.enabled: false
    hardScroll.flickable: item ? item.elementList : null
    onOpened: {
        if (ownerGiven)
            merge.start();
    }
    onAccepted: {
        if (ownerGiven && !owner) {
            merge.tell(qsTr("%1: список не сохранён, другая станция удалила узел этого поля").arg(merge.subjectNow()));
            return;
        }
        // The list goes over another station's change of it, which the dialog named: the
        // callback hears so, for the owner's editor to count it as a clash of its own.
        const overAnotherStation = clashNamed && JSON.stringify(Array.from(list)) !== JSON.stringify(Array.from(ownerList));
        if (typeof callback === "function")
            callback(list, type, overAnotherStation);
    }

    // Kept out of the content, which the dialog makes from a component of its own.
    readonly property FieldMerge merge: FieldMerge {
        id: merge
        editor: "blueprint field list"

        tellsLostConnection: dialog.tellsLostConnection
        active: dialog.opened && dialog.ownerGiven
        server: ({ "list": dialog.ownerList })
        // A text being typed into an element is an edit of the list: another station's save
        // of the list is a clash, never taken in under what is typed.
        fields: () => ({ "list": dialog.shownList() })
        subject: dialog.fieldName !== "" ? qsTr("Поле «%1»").arg(dialog.fieldName) : qsTr("Список")
        labels: ({ "list": dialog.fieldName !== "" ? dialog.fieldName : qsTr("Список") })
        onChangedElsewhere: clashes => {
            if (clashes.length > 0)
                dialog.clashNamed = true;
        }
        onTakeIn: values => {
            if (values.list === undefined)
                return;
            dialog.list = Array.from(values.list);
            if (dialog.item && dialog.item.tabBar.currentIndex === 1)
                dialog.item.textField.text = dialog.listText(dialog.list);
        }
    }

    readonly property Connections follower: Connections {
        target: dialog.owner
        ignoreUnknownSignals: true

        function onFieldValueChanged() { dialog.followOwner(); }
    }

    Column {
        id: content

        readonly property alias elementList: elementList
        readonly property alias textField: textField
        readonly property alias tabBar: tabBar
        readonly property alias typeSelector: typeSelector

        width: parent ? parent.width : 0
        clip: true

        EM.MenuField {
            id: typeSelector

            width: parent.width
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            label: qsTr("Тип списка")
            textRole: "text"
            model: dialog.types
            selectedIndex: dialog.typeSelectorIndex
            enabled: dialog.typeSelectorEnabled
            onItemSelected: index => {
                if (index < 0)
                    return;
                dialog.typeSelectorIndex = index;
                dialog.changeType(dialog.types[index].type);
            }
        }

        EM.TabBar {
            id: tabBar

            width: parent.width
            fixed: true

            EM.TabButton {
                text: qsTr("Элементами")
            }
            EM.TabButton {
                text: qsTr("Текстом")
            }
        }

        Item {
            id: pages

            x: -dialog.leftPadding
            width: parent.width + dialog.leftPadding + dialog.rightPadding
            height: tabBar.currentIndex === 0 ? itemsPage.implicitHeight : textPage.implicitHeight
            enabled: dialog.type !== "void"

            Item {
                id: itemsPage

                anchors.left: parent.left
                anchors.right: parent.right
                visible: tabBar.currentIndex === 0
                implicitHeight: elementList.height + 8 + 1

                ListView {
                    id: elementList

                    anchors.top: parent.top
                    anchors.topMargin: 8
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: Math.min(contentHeight, dialog.maxContentHeight - typeSelector.implicitHeight
                                                    - tabBar.implicitHeight - 8 - 1)
                    spacing: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    interactive: contentHeight > height
                    model: tabBar.currentIndex === 0 ? dialog.list : []

                    Controls.ScrollBar.vertical: Controls.ScrollBar {
                        width: 8
                        policy: elementList.contentHeight > elementList.height ? Controls.ScrollBar.AlwaysOn
                                                                               : Controls.ScrollBar.AlwaysOff
                    }

                    delegate: Item {
                        id: elementRow

                        required property int index
                        required property var modelData

                        width: elementList.width
                        height: Math.max(editorLoader.implicitHeight, deleteButton.implicitHeight)
                        // Scrolled away or made anew, the field goes with what was typed.
                        Component.onDestruction: dialog.typeElement(index, undefined)

                        Loader {
                            id: editorLoader

                            anchors.left: parent.left
                            anchors.leftMargin: dialog.leftPadding
                            anchors.right: deleteButton.left
                            sourceComponent: {
                                const limited = dialog.elementLimits !== null;
                                switch (dialog.type) {
                                case "integer":
                                case "double":
                                    return numberEditor;
                                case "string":
                                    return stringEditor;
                                case "bool":
                                    return boolEditor;
                                case "enum":
                                    return limited ? enumEditor : numberEditor;
                                case "entity":
                                    return limited ? entityEditor : stringEditor;
                                default:
                                    return defaultEditor;
                                }
                            }
                            onLoaded: {
                                item.description = qsTr("Элемент") + " " + elementRow.index;
                                item.fieldValue = elementRow.modelData;
                                if (sourceComponent !== boolEditor)
                                    item.definition = dialog.elementLimits !== null ? dialog.elementLimits
                                                                                    : {"type": dialog.type};
                            }
                        }

                        Connections {
                            target: editorLoader.item
                            ignoreUnknownSignals: true

                            function onTypedTextChanged() {
                                dialog.typeElement(elementRow.index, editorLoader.item.typedText);
                            }

                            function onPropertyValueChanged(value) {
                                let stored = value;
                                if (editorLoader.sourceComponent === numberEditor)
                                    stored = dialog.type === "integer" ? Math.floor(Number(value)) : Number(value);
                                dialog.setElement(elementRow.index, stored);
                            }
                        }

                        FluidControls.ToolButton {
                            id: deleteButton

                            objectName: "deleteButton"
                            anchors.right: parent.right
                            anchors.rightMargin: dialog.rightPadding
                            anchors.verticalCenter: parent.verticalCenter
                            icon.source: FluidControls.Utils.iconUrl("action/delete")
                            enabled: dialog.minLength <= 0 || dialog.list.length > dialog.minLength
                            onClicked: dialog.removeAt(elementRow.index)
                        }
                    }

                    footer: Item {
                        width: elementList.width
                        height: addButton.implicitHeight + 8

                        Controls.Button {
                            id: addButton

                            objectName: "addButton"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.bottom
                            flat: true
                            highlighted: true
                            text: qsTr("Добавить")
                            icon.source: FluidControls.Utils.iconUrl("content/add")
                            enabled: dialog.maxLength < 0 || dialog.list.length < dialog.maxLength
                            onClicked: dialog.addToList()
                        }
                    }
                }

                FluidControls.ThinDivider {
                    anchors.top: elementList.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    visible: !elementList.atYBeginning
                }

                FluidControls.ThinDivider {
                    anchors.top: elementList.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    visible: !elementList.atYEnd
                }
            }

            Item {
                id: textPage

                anchors.left: parent.left
                anchors.right: parent.right
                visible: tabBar.currentIndex === 1
                implicitHeight: textField.implicitHeight + 8

                EM.MultilineTextField {
                    id: textField

                    property bool ready: false

                    anchors.top: parent.top
                    anchors.topMargin: 8
                    anchors.left: parent.left
                    anchors.leftMargin: dialog.leftPadding
                    anchors.right: parent.right
                    anchors.rightMargin: dialog.rightPadding
                    EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
                    input.wrapMode: TextEdit.Wrap
                    hasError: dialog.textOverflow || dialog.rangeOutOfBounds
                    errorText: dialog.rangeOutOfBounds
                               ? qsTr("Границы диапазона должны лежать в пределах ±%1")
                                 .arg(String(dialog.largestRangeBound))
                               : qsTr("Не более %1 значений").arg(dialog.maxExpandedValues)
                    onTextChanged: {
                        if (ready)
                            dialog.updateRootList(text);
                    }
                    Component.onCompleted: {
                        text = dialog.listText(dialog.list);
                        ready = true;
                    }
                }
            }
        }

        Component {
            id: numberEditor

            TileFieldNumber {
                errorTally: dialog
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }

        Component {
            id: stringEditor

            TileFieldString {
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }

        Component {
            id: boolEditor

            TileFieldBool {
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }

        Component {
            id: enumEditor

            TileFieldEnum {
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }

        Component {
            id: entityEditor

            TileFieldEntity {
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }

        Component {
            id: defaultEditor

            TileFieldDefault {
                EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
            }
        }

        Connections {
            target: tabBar

            function onCurrentIndexChanged() {
                if (tabBar.currentIndex === 1)
                    textField.text = dialog.listText(dialog.list);
            }
        }
    }
}
