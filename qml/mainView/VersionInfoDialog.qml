import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Controls.Material
import Fluid.Controls as FluidControls
import Fluid.Core as FluidCore
import VuraroduRozovedo as EM
import Backend 1.0
import colors 1.0

// The about dialog: the client's version and build revision, the connected server's version
// (red when it differs from the client's, so an operator sees a mismatch at once), and the
// release history and licence texts from the resources.
Controls.Dialog {
    id: versionInfoDialog

    // The vendor's contact lines as the build was given them; a line without one is left out.
    readonly property string vendorSite: versionController.vendorSite()
    readonly property string vendorHotline: versionController.vendorHotline()
    readonly property string vendorEmail: versionController.vendorEmail()

    readonly property bool serverVersionDiffers: versionController.compareVersions(
            Backend.versionMajor, Backend.versionMinor, Backend.versionPatch,
            versionController.versionMajor(), versionController.versionMinor(),
            versionController.versionPatch()) !== 0
    readonly property alias changelogDialog: changelogDialog
    readonly property alias licenseDialog: licenseDialog

    objectName: "versionInfoDialog"
    parent: Controls.Overlay.overlay
    modal: true
    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    implicitWidth: 360
    width: parent ? Math.min(implicitWidth, parent.width - 2 * FluidCore.Device.gridUnit) : implicitWidth
    height: parent ? Math.min(implicitHeight, parent.height - FluidCore.Device.gridUnit) : implicitHeight
    x: parent ? Math.floor((parent.width - width) / 2) : 0
    y: parent ? Math.floor((parent.height - height) / 2) : 0

    // Reads a text of the resources into `label` once it is there.
    function readResource(url, label) {
        const request = new XMLHttpRequest()
        request.onreadystatechange = function() {
            if (request.readyState === XMLHttpRequest.DONE)
                label.text = request.responseText
        }
        request.open("GET", url)
        request.send()
    }

    contentItem: Flickable {
        id: flickable

        objectName: "versionInfoFlickable"
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight
        implicitHeight: column.implicitHeight
        interactive: height < contentHeight
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {
            width: 8
        }

        Column {
            id: column

            width: flickable.width
            spacing: 0

            Item {
                width: 1
                height: 16
            }
            Item {
                width: parent.width
                implicitHeight: 128
                height: implicitHeight

                FluidControls.Icon {
                    anchors.centerIn: parent
                    anchors.horizontalCenterOffset: -8
                    source: "qrc:/icons/tarvik/logo.svg"
                    size: 128
                    color: "#00a74b"
                }
            }
            FluidControls.DialogLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Tarvik Dured"
                font.family: magistralFont.name
                font.pixelSize: 32
            }
            FluidControls.DialogLabel {
                objectName: "clientVersionLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Версия %1").arg(versionController.version())
                font.family: magistralFont.name
                font.pixelSize: 20
            }
            FluidControls.DialogLabel {
                objectName: "revisionLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: versionController.revision() !== "N/A"
                text: qsTr("rev. %1").arg(versionController.revision())
                font.pixelSize: 10
                color: Qt.darker(Colors.grey)
            }
            FluidControls.DialogLabel {
                objectName: "serverVersionLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: Backend.status === Backend.Connected
                text: qsTr("Версия сервера %1.%2.%3").arg(Backend.versionMajor)
                                                     .arg(Backend.versionMinor)
                                                     .arg(Backend.versionPatch)
                font.family: magistralFont.name
                font.pixelSize: 14
                color: versionInfoDialog.serverVersionDiffers
                       ? Material.color(Material.Red, Material.Shade800)
                       : Material.secondaryTextColor
            }
            Item {
                width: 1
                height: 8
            }
            Controls.Button {
                objectName: "changelogButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: column.width - 16
                flat: true
                text: qsTr("История версий")
                onClicked: {
                    versionInfoDialog.close()
                    changelogDialog.open()
                }
            }
            Controls.Button {
                objectName: "licensesButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: column.width - 16
                flat: true
                text: qsTr("О лицензиях")
                onClicked: {
                    versionInfoDialog.close()
                    licenseDialog.open()
                }
            }
            Item {
                width: 1
                height: 36
                visible: versionInfoDialog.vendorSite !== "" || versionInfoDialog.vendorHotline !== ""
                         || versionInfoDialog.vendorEmail !== ""
            }
            Text {
                objectName: "vendorSiteText"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: versionInfoDialog.vendorSite !== ""
                text: versionInfoDialog.vendorSite
                font.family: magistralFont.name
                font.pixelSize: 20
                color: "#00a74b"
            }
            FluidControls.DialogLabel {
                objectName: "vendorHotlineLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: versionInfoDialog.vendorHotline !== ""
                text: qsTr("Бесплатная горячая линия: %1").arg(versionInfoDialog.vendorHotline)
                font.family: magistralFont.name
                font.pixelSize: 10
            }
            FluidControls.DialogLabel {
                objectName: "vendorEmailLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: versionInfoDialog.vendorEmail !== ""
                text: qsTr("E-mail: %1").arg(versionInfoDialog.vendorEmail)
                font.family: magistralFont.name
                font.pixelSize: 10
            }
            Item {
                width: 1
                height: 16
            }
        }
    }

    EM.Dialog {
        id: changelogDialog

        objectName: "changelogDialog"
        title: qsTr("История версий")
        implicitWidth: 520
        leftPadding: 0
        rightPadding: 0
        bottomPadding: 0
        Component.onCompleted: negativeButton.visible = false

        Item {
            implicitWidth: 520
            implicitHeight: changelogLabel.implicitHeight

            FluidControls.DialogLabel {
                id: changelogLabel

                objectName: "changelogText"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                wrapMode: Text.Wrap
                font.pixelSize: 14
                font.weight: Font.Normal
                Component.onCompleted: versionInfoDialog.readResource("qrc:/changelog/changelog.txt", changelogLabel)
            }
        }
    }

    EM.Dialog {
        id: licenseDialog

        objectName: "licenseDialog"
        title: qsTr("О лицензиях")
        implicitWidth: 520
        implicitHeight: 500
        height: parent ? Math.min(implicitHeight, parent.height - FluidCore.Device.gridUnit) : implicitHeight
        leftPadding: 0
        rightPadding: 0
        bottomPadding: 0
        Component.onCompleted: negativeButton.visible = false

        header: EM.TabBar {
            id: licenseTabs

            objectName: "licenseTabs"
            fixed: true

            EM.TabButton {
                objectName: "licenseTab"
                text: qsTr("Лицензия")
            }
            EM.TabButton {
                objectName: "thirdPartyTab"
                text: qsTr("Лицензии третьих сторон")
            }
        }

        Item {
            implicitWidth: 520
            implicitHeight: swipeView.implicitHeight

            Controls.SwipeView {
                id: swipeView

                objectName: "licenseSwipeView"
                width: parent.width
                interactive: false
                currentIndex: licenseTabs.currentIndex
                implicitHeight: currentItem ? currentItem.implicitHeight : 0
                clip: true

                Repeater {
                    model: [ "qrc:/gpl_v3.txt", "qrc:/dured_3rdparty.txt" ]

                    Item {
                        required property string modelData
                        required property int index

                        implicitHeight: licenseText.implicitHeight

                        FluidControls.DialogLabel {
                            id: licenseText

                            objectName: index === 0 ? "licenseText" : "thirdPartyText"
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.leftMargin: 24
                            anchors.rightMargin: 24
                            wrapMode: Text.Wrap
                            // Small enough that the licence's own 72-character lines fit,
                            // rather than each of them breaking once more.
                            font.pixelSize: 12
                            font.weight: Font.Normal
                            Component.onCompleted: versionInfoDialog.readResource(modelData, licenseText)
                        }
                    }
                }
            }
        }
    }
}
