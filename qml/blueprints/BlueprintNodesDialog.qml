import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import SortFilterProxyModel 0.2
import ActionBlueprintListModel 1.0

// The palette of node types the server offers: categories, the nodes of one category, or the
// nodes whose names hold the search text, as small disabled tiles or as plain rows. A pick
// reports the type and closes. The nested node that would run the edited blueprint inside
// itself is shown but cannot be picked.
Controls.Dialog {
    id: dialog

    property string selfUid: ""
    readonly property string selfType: "nested_action/" + selfUid
    readonly property alias tableMode: tableCheckbox.checked
    readonly property alias searchField: searchField
    readonly property alias swipeView: dialogSwipeView
    readonly property var categories: actionsListModel.availableNodesCategories
    readonly property bool lightTheme: Material.theme === Material.Light

    signal addNode(string type)

    function pick(type) {
        dialog.addNode(type);
        dialog.close();
    }

    objectName: "blueprintNodesDialog"
    implicitWidth: 680
    title: qsTr("Узлы")
    topPadding: 1
    bottomPadding: 0
    leftPadding: 0
    rightPadding: 0
    EM.MaterialStyle.roundedScale: EM.MaterialStyle.SmallScale
    modal: true
    focus: true
    parent: Controls.Overlay.overlay
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0
    width: parent ? Math.min(680, parent.width - 2 * FluidCore.Device.gridUnit) : 680
    height: parent ? Math.min(implicitHeight, parent.height - FluidCore.Device.gridUnit) : implicitHeight
    contentHeight: categories.length * 64 + 4

    onClosed: {
        dialogSwipeView.currentCategory = "";
        searchField.text = "";
        searchField.focus = false;
    }

    ActionBlueprintListModel {
        id: availableNodesModel

        blueprint: actionsListModel.availableNodesBlueprint
    }

    SortFilterProxyModel {
        id: categoryFilterModel

        property string filterCategory: ""

        sourceModel: availableNodesModel
        filters: ValueFilter {
            roleName: "category"
            value: categoryFilterModel.filterCategory
        }
    }

    header: Rectangle {
        implicitHeight: 12 + 32 + 16
        color: dialog.lightTheme ? "white" : "#1c1b1f"
        radius: 4

        Row {
            id: headerRow

            anchors.top: parent.top
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.right: parent.right
            anchors.rightMargin: 24
            height: 32
            spacing: 4

            readonly property bool wide: width > 300

            FluidControls.HeadlineLabel {
                width: headerRow.width - tableCheckbox.width - listCheckbox.width - 2 * headerRow.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: dialog.title
                elide: Text.ElideRight
            }

            Controls.ToolButton {
                id: tableCheckbox

                objectName: "tableButton"
                anchors.verticalCenter: parent.verticalCenter
                checkable: true
                checked: true
                autoExclusive: true
                text: qsTr("Таблица")
                display: headerRow.wide ? Controls.AbstractButton.TextBesideIcon : Controls.AbstractButton.IconOnly
                icon.source: FluidControls.Utils.iconUrl("image/view_comfy")
            }

            Controls.ToolButton {
                id: listCheckbox

                objectName: "listButton"
                anchors.verticalCenter: parent.verticalCenter
                checkable: true
                autoExclusive: true
                text: qsTr("Список")
                display: headerRow.wide ? Controls.AbstractButton.TextBesideIcon : Controls.AbstractButton.IconOnly
                icon.source: FluidControls.Utils.iconUrl("action/view_list")
            }
        }

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: !dialogSwipeView.atYBeginning
        }
    }

    footer: Rectangle {
        z: 2
        implicitHeight: searchField.height + 8 + 4
        color: dialog.lightTheme ? "white" : "#1c1b1f"
        radius: 4

        FluidControls.ThinDivider {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            visible: !dialogSwipeView.atYEnd
        }

        EM.SearchField {
            id: searchField

            objectName: "nodeSearchField"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            EM.MaterialStyle.containerStyle: EM.MaterialStyle.Outlined
        }
    }

    // A node as a cell with a preview of its tile: disabled, scaled down, faded in once ready.
    Component {
        id: tableComponent

        Controls.ItemDelegate {
            id: cell

            required property var model
            required property int index
            readonly property string nodeType: model.type
            readonly property string nodeName: model.name

            objectName: "nodeCell"
            width: 156
            height: 176
            padding: 0
            enabled: nodeType !== dialog.selfType
            onClicked: dialog.pick(nodeType)

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                width: 140
                spacing: 4

                Item {
                    id: previewBox

                    width: 140
                    height: 120
                    clip: true

                    Rectangle {
                        id: frame
                        objectName: "previewFrame"

                        x: 6
                        width: 128
                        implicitHeight: tileLoader.item ? tileLoader.item.implicitHeight * tileLoader.item.scale : 120
                        height: implicitHeight + 2
                        color: "transparent"
                        border.width: 1
                        border.color: Material.dividerColor
                        opacity: 0

                        NumberAnimation on opacity {
                            id: fadeIn

                            running: false
                            to: 1
                            duration: 300
                            easing.type: Easing.InQuart
                        }

                        Loader {
                            id: tileLoader
                            objectName: "previewLoader"

                            x: 1
                            y: 1
                            z: -1
                            asynchronous: true
                            sourceComponent: BlueprintTileBase {
                                model: cell.model
                                index: cell.index
                                enabled: false
                                transformOrigin: Item.TopLeft
                                scale: (frame.width - 2) / width
                                Material.background: dialog.lightTheme ? dialog.Material.background
                                                                       : Qt.tint("#1c1b1f", Qt.rgba(1, 1, 1, 0.05))
                            }
                            onLoaded: fadeIn.start()
                        }
                    }

                    // Over a card cut by the box only, fading in with it: while the card is
                    // still being made the frame is empty, and a fade there would be all the
                    // cell shows. It ends in the dialog's own colour, which the window's
                    // background tints, so that the cut card runs out into the page.
                    Rectangle {
                        objectName: "previewFade"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 24
                        visible: tileLoader.status === Loader.Ready && frame.height >= 120
                        opacity: frame.opacity
                        gradient: Gradient {
                            GradientStop { position: 0; color: "transparent" }
                            GradientStop {
                                objectName: "previewFadeEnd"
                                position: 1
                                color: dialog.Material.dialogColor
                            }
                        }
                    }
                }

                FluidControls.BodyLabel {
                    width: parent.width
                    text: cell.nodeName
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
            }
        }
    }

    // A node as a plain row. The catalogue rows carry no description, so there is no second line.
    Component {
        id: listComponent

        FluidControls.ListItem {
            required property var model
            readonly property string nodeType: model.type

            objectName: "nodeRow"
            width: dialogSwipeView.width
            text: model.name
            enabled: nodeType !== dialog.selfType
            onClicked: dialog.pick(nodeType)
        }
    }

    contentItem: Item {
        implicitHeight: dialog.contentHeight

        EM.SwipelikeView {
            id: dialogSwipeView

            property string currentCategory: ""
            readonly property bool atYEnd: currentItem && currentItem.atYEnd !== undefined ? currentItem.atYEnd : true
            readonly property bool atYBeginning: currentItem && currentItem.atYBeginning !== undefined
                                                 ? currentItem.atYBeginning : true

            objectName: "nodesSwipeView"
            anchors.fill: parent
            interactive: false
            clip: true
            currentIndex: searchField.text !== "" ? 2 : currentCategory !== "" ? 1 : 0
            onCurrentCategoryChanged: {
                if (currentCategory !== "")
                    categoryFilterModel.filterCategory = currentCategory;
            }

            // Categories.
            Component {
                ListView {
                    id: categoryList

                    objectName: "categoryList"
                    boundsBehavior: Flickable.StopAtBounds
                    model: dialog.categories
                    Controls.ScrollBar.vertical: Controls.ScrollBar {
                        width: 8
                    }

                    delegate: FluidControls.ListItem {
                        id: categoryRow

                        required property string modelData

                        objectName: "categoryRow"
                        x: 16
                        width: categoryList.width - 32
                        text: modelData
                        maximumLineCount: 1
                        onClicked: dialogSwipeView.currentCategory = modelData
                        rightItem: FluidControls.Icon {
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            name: "navigation/chevron_right"
                        }

                        // The first names of the category, kept when the category empties.
                        SortFilterProxyModel {
                            id: summary

                            sourceModel: availableNodesModel
                            filters: ValueFilter {
                                roleName: "category"
                                value: categoryRow.modelData
                            }
                            onCountChanged: categoryRow.summarise()
                        }

                        function summarise() {
                            if (summary.count <= 0)
                                return;
                            const nameRole = summary.roleForName("name");
                            const names = [];
                            for (let i = 0; i < Math.min(3, summary.count); ++i)
                                names.push("\"" + summary.data(summary.index(i, 0), nameRole) + "\"");
                            if (summary.count > 3)
                                names.push("...");
                            subText = names.join(", ");
                        }

                        Component.onCompleted: summarise()
                    }
                }
            }

            // The nodes of the chosen category.
            Component {
                Flickable {
                    id: nodePage

                    objectName: "nodePage"
                    boundsBehavior: Flickable.StopAtBounds
                    contentHeight: nodeFlow.implicitHeight
                    Controls.ScrollBar.vertical: Controls.ScrollBar {
                        width: 8
                    }

                    Flow {
                        id: nodeFlow

                        x: 16
                        width: nodePage.width - 32

                        FluidControls.ListItem {
                            objectName: "backRow"
                            width: nodeFlow.width
                            text: categoryFilterModel.filterCategory
                            subText: qsTr("К списку категорий")
                            leftPadding: 2
                            icon.source: FluidControls.Utils.iconUrl("navigation/chevron_left")
                            onClicked: dialogSwipeView.currentCategory = ""
                        }

                        Repeater {
                            model: categoryFilterModel
                            delegate: dialog.tableMode ? tableComponent : listComponent
                        }
                    }
                }
            }

            // Search results by category.
            Component {
                Flickable {
                    id: searchPage

                    objectName: "searchPage"
                    boundsBehavior: Flickable.StopAtBounds
                    contentHeight: resultColumn.implicitHeight
                    Controls.ScrollBar.vertical: Controls.ScrollBar {
                        width: 8
                    }

                    Column {
                        id: resultColumn

                        x: 16
                        width: searchPage.width - 32

                        Repeater {
                            model: dialog.categories

                            Column {
                                id: block

                                required property string modelData

                                width: resultColumn.width

                                // An empty search would list everything: it matches nothing here.
                                SortFilterProxyModel {
                                    id: matches

                                    sourceModel: availableNodesModel
                                    filters: AllOf {
                                        ValueFilter {
                                            roleName: "category"
                                            value: block.modelData
                                        }
                                        RegExpFilter {
                                            roleName: "name"
                                            syntax: RegExpFilter.FixedString
                                            caseSensitivity: Qt.CaseInsensitive
                                            // Read as a pattern before the syntax is set, a text
                                            // like "(" would be refused.
                                            pattern: syntax !== RegExpFilter.FixedString ? ""
                                                     : searchField.text !== "" ? searchField.text
                                                     : " ### LAGFIX ### "
                                        }
                                        ExpressionFilter {
                                            enabled: searchField.text === ""
                                            expression: false
                                        }
                                    }
                                }

                                FluidControls.Subheader {
                                    objectName: "resultCategory"
                                    leftPadding: 0
                                    text: block.modelData
                                    visible: matches.count > 0
                                }

                                Flow {
                                    width: block.width

                                    Repeater {
                                        objectName: "searchResults"
                                        model: matches
                                        delegate: dialog.tableMode ? tableComponent : listComponent
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }

        EM.HardMouseScroll {
            anchors.fill: dialogSwipeView
            flickable: dialogSwipeView.currentItem instanceof Flickable ? dialogSwipeView.currentItem : null
        }
    }
}
