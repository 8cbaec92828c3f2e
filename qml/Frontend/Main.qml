// The client's main window: the current connection, its state, the server's version and the
// user's group. Connects the first saved connection at start, and starts the embedded
// server when the client settings ask for it.
import QtQuick
import QtQuick.Window
import Backend 1.0
import EmbeddedBackendServer 1.0
import FrontendSettings 1.0

Window {
    id: mainWindow
    objectName: "mainWindow"

    width: 660
    height: 660
    minimumWidth: 300
    minimumHeight: 300
    visibility: FrontendSettings.fullscreen ? Window.FullScreen : Window.Maximized
    visible: true
    title: "Tarvik Dured " + versionController.version()
    color: "white"

    readonly property var statusNames: ["Disconnected", "Connecting", "Connected"]

    // Starts the embedded server and makes its connection current, adding it when missing.
    function startEmbeddedBackend() {
        EmbeddedBackendServer.start("embedded")
        const address = "127.0.0.1:" + EmbeddedBackendServer.port("embedded")
        const login = EmbeddedBackendServer.adminLogin()
        const password = EmbeddedBackendServer.initialAdminPassword()
        let index = connectionsListModel.getConnectionIndex(address, login, password)
        if (index === -1) {
            connectionsListModel.add(qsTr("Демо-режим"), address, login, password,
                                     { "view3DEnabled": true })
            index = connectionsListModel.count - 1
        }
        connectionsListModel.activate(index)
    }

    Connections {
        target: connectionsListModel
        function onLoadedChanged() { connectionsListModel.activate(0) }
    }

    Component.onCompleted: {
        if (connectionsListModel.loaded)
            connectionsListModel.activate(0)
        if (FrontendSettings.enableEmbeddedBackend)
            startEmbeddedBackend()
    }

    Grid {
        anchors.centerIn: parent
        columns: 2
        columnSpacing: 24
        rowSpacing: 12

        Text { text: qsTr("Подключение"); font.pixelSize: 20; color: "#606060" }
        Text {
            objectName: "connectionName"
            text: connectionsListModel.currentConnectionName
            font.pixelSize: 20
        }
        Text { text: qsTr("Состояние"); font.pixelSize: 20; color: "#606060" }
        Text {
            objectName: "connectionStatus"
            text: mainWindow.statusNames[Backend.status] ?? ""
            font.pixelSize: 20
        }
        Text { text: qsTr("Версия сервера"); font.pixelSize: 20; color: "#606060" }
        Text {
            objectName: "serverVersion"
            text: Backend.status === Backend.Connected
                  ? Backend.versionMajor + "." + Backend.versionMinor + "." + Backend.versionPatch
                  : ""
            font.pixelSize: 20
        }
        Text { text: qsTr("Группа пользователя"); font.pixelSize: 20; color: "#606060" }
        Text {
            objectName: "userGroup"
            text: Backend.userGroup
            font.pixelSize: 20
        }
    }
}
