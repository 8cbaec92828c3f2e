import QtQuick
import QtQuick.Layouts
import Fluid.Controls as FluidControls
import controls 1.0
import screens 1.0
import mainView 1.0

// The page shown from start-up until a connection is up, and again while it is being
// re-established: the loading screen, with the current connection's button in the tool
// bar so that the operator can switch connections while waiting.
FluidControls.Page {
    id: root

    title: qsTr("Загрузка")

    appBar.customContent: RowLayout {
        anchors.fill: parent
        spacing: 42

        ConnectionDisplayButton {
            id: connectionDisplay
            objectName: "loadingConnectionButton"
            text: connectionsListModel.currentConnectionName !== ""
                  ? connectionsListModel.currentConnectionName : qsTr("Подключения")
        }

        Item {
            Layout.fillWidth: true
        }
    }

    TarvikSidebarActions {
        page: root
        noBack: true
    }

    LoadingScreen {
        anchors.fill: parent
    }
}
