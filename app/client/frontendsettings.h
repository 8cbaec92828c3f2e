// The settings of one client installation, kept in "frontend_settings.json" in the client's
// "frontend" folder: the start-up switches of the command line (not stored), interface
// options, the PIN lock (its code stored protected only), screen power-off, the theme and
// the embedded server. Changes are written together a while after the last one, or at
// destruction. The QML singleton "FrontendSettings"; GUI thread only.
#pragma once

#include <QDir>
#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <memory>

class RuntimePermissionsManager;
class ServerLoginCheck;

class FrontendSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool kioskModeEnabled READ kioskModeEnabled CONSTANT)
    Q_PROPERTY(bool virtualKeyboardEnabled READ virtualKeyboardEnabled CONSTANT)
    Q_PROPERTY(bool fullscreen READ fullscreen CONSTANT)
    Q_PROPERTY(bool hideExit READ hideExit WRITE setHideExit NOTIFY hideExitChanged)
    Q_PROPERTY(bool hideActionsEditor READ hideActionsEditor WRITE setHideActionsEditor
                       NOTIFY hideActionsEditorChanged)
    Q_PROPERTY(bool usePincode READ usePincode WRITE setUsePincode NOTIFY usePincodeChanged)
    Q_PROPERTY(bool lockConnections READ lockConnections WRITE setLockConnections
                       NOTIFY lockConnectionsChanged)
    Q_PROPERTY(QString pincode READ pincode WRITE setPincode NOTIFY pincodeChanged)
    Q_PROPERTY(bool useScreenPoweroff READ useScreenPoweroff WRITE setUseScreenPoweroff
                       NOTIFY useScreenPoweroffChanged)
    Q_PROPERTY(int screenPoweroffInterval READ screenPoweroffInterval
                       WRITE setScreenPoweroffInterval NOTIFY screenPoweroffIntervalChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(bool darkTheme READ darkTheme WRITE setDarkTheme NOTIFY darkThemeChanged FINAL)
    Q_PROPERTY(bool enableEmbeddedBackend READ enableEmbeddedBackend
                       WRITE setEnableEmbeddedBackend NOTIFY enableEmbeddedBackendChanged FINAL)
    Q_PROPERTY(int embeddedBackendPreset READ embeddedBackendPreset
                       WRITE setEmbeddedBackendPreset NOTIFY embeddedBackendPresetChanged FINAL)
    Q_PROPERTY(QStringList pincodeAreas READ pincodeAreas WRITE setPincodeAreas
                       NOTIFY pincodeAreasChanged FINAL)
    // What a PIN may be, for the field that sets it and the lock's field alike: digits, any
    // number of them, compared as text (a number field would refuse the long ones).
    Q_PROPERTY(QRegularExpression pincodeRule READ pincodeRule CONSTANT FINAL)
    // A PIN is stored that does not decrypt under this run's key: the lock stays closed, and
    // only an administrator of a server can open it, setting a new PIN.
    Q_PROPERTY(bool pincodeUnreadable READ pincodeUnreadable NOTIFY pincodeChanged FINAL)

public:
    static constexpr std::chrono::milliseconds DefaultSaveInterval{10000};
    static inline const QString FileName = QStringLiteral("frontend_settings.json");

    // `saveInterval` is the wait from the last change to the write; tests shorten it.
    FrontendSettings(RuntimePermissionsManager *permissionsManager, const QDir &folder,
                     bool kiosk, bool keyboard, bool fullscreen, QObject *parent = nullptr,
                     std::chrono::milliseconds saveInterval = DefaultSaveInterval);
    ~FrontendSettings() override;

    bool kioskModeEnabled() const { return m_kioskModeEnabled; }
    bool virtualKeyboardEnabled() const { return m_virtualKeyboardEnabled; }
    bool fullscreen() const { return m_fullscreen; }
    bool hideExit() const { return m_hideExit; }
    bool hideActionsEditor() const { return m_hideActionsEditor; }
    bool usePincode() const { return m_usePincode; }
    bool lockConnections() const { return m_lockConnections; }
    QString pincode() const { return m_pincode; }
    bool useScreenPoweroff() const { return m_useScreenPoweroff; }
    int screenPoweroffInterval() const { return m_screenPoweroffInterval; }
    bool darkTheme() const { return m_darkTheme; }
    bool enableEmbeddedBackend() const { return m_enableEmbeddedBackend; }
    int embeddedBackendPreset() const { return m_embeddedBackendPreset; }
    QStringList pincodeAreas() const { return m_pincodeAreas; }
    static QRegularExpression pincodeRule();
    bool pincodeUnreadable() const { return m_pincodeUnreadable; }

    // For a stored PIN that cannot be read: logs into the server at `address` as `login` on a
    // connection of its own and, when that is an administrator's login, makes `newPincode`
    // the PIN. `serverUnlockFinished` follows, later.
    Q_INVOKABLE void unlockWithServerLogin(const QString &address, const QString &login,
                                           const QString &password, const QString &newPincode);
    bool loaded() const { return m_loaded; }

    void setHideExit(bool hideExit);
    void setHideActionsEditor(bool hideActionsEditor);
    void setUsePincode(bool usePincode);
    void setLockConnections(bool lockConnections);
    void setPincode(const QString &pincode);
    void setUseScreenPoweroff(bool useScreenPoweroff);
    void setScreenPoweroffInterval(int screenPoweroffInterval);
    void setDarkTheme(bool darkTheme);
    void setEnableEmbeddedBackend(bool enableEmbeddedBackend);
    void setEmbeddedBackendPreset(int embeddedBackendPreset);
    void setPincodeAreas(const QStringList &pincodeAreas);

signals:
    void hideExitChanged();
    void hideActionsEditorChanged();
    void usePincodeChanged();
    void lockConnectionsChanged();
    void pincodeChanged();
    void useScreenPoweroffChanged();
    void screenPoweroffIntervalChanged();
    void darkThemeChanged();
    void loadedChanged();
    void enableEmbeddedBackendChanged();
    void embeddedBackendPresetChanged();
    void pincodeAreasChanged();
    // `message` says why the lock stays; empty when the new PIN was set.
    void serverUnlockFinished(bool unlocked, const QString &message);

private:
    template<typename T>
    void change(T &member, const T &value, void (FrontendSettings::*notify)());
    void scheduleSave();
    void load(const QVariant &value);
    QVariant toJson() const;
    void save();
    QVariant readFile() const;
    QString filePath() const;

    RuntimePermissionsManager *m_permissionsManager;
    QDir m_folder;
    QTimer m_saveTimer;
    bool m_dirty = false;
    bool m_kioskModeEnabled;
    bool m_virtualKeyboardEnabled;
    bool m_fullscreen;
    bool m_hideExit = false;
    bool m_hideActionsEditor = true;
    bool m_usePincode = false;
    bool m_lockConnections = false;
    QString m_pincode;
    bool m_useScreenPoweroff = false;
    int m_screenPoweroffInterval = 60000;
    bool m_darkTheme = false;
    bool m_enableEmbeddedBackend = false;
    int m_embeddedBackendPreset = 0;
    QStringList m_pincodeAreas;
    bool m_loaded = false;
    // A stored PIN that did not decrypt, written back unchanged until a PIN is set that can be
    // stored: a key that comes back later still opens it.
    QString m_unreadablePincode;
    bool m_pincodeUnreadable = false;
    std::unique_ptr<ServerLoginCheck> m_loginCheck;
    // The PIN that a login under check sets when it is an administrator's.
    QString m_pendingPincode;
};
