/*
 * Loads the client's settings from a JSON file at construction and writes them back after changes.
 * Apart from the start-up switches, the constructor fills the members through readFile and load,
 * without signals. From then on the setters pass through change, which stores the value, emits the
 * signal and restarts a single-shot timer whose timeout calls save. The PIN takes a longer path,
 * since it is decrypted on load, encrypted in toJson, and can be replaced after a server login
 * when the stored one does not decrypt.
 */
#include "app/client/frontendsettings.h"

#include "app/client/serverlogincheck.h"

#include "communicator/secretprotector.h"
#include "storage/appdirectory.h"
#include "storage/atomicfile.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

namespace Key {
// These names are the file format: load and toJson both use them, so renaming one makes load miss
// the values in existing files and fall back to the default.
const QString HideExit = u"hide_exit"_s;
const QString HideActionsEditor = u"hide_actions_editor"_s;
const QString UsePincode = u"use_pincode"_s;
const QString LockConnections = u"lock_connections"_s;
const QString Pincode = u"pincode"_s;
const QString UseScreenPoweroff = u"use_screen_poweroff"_s;
const QString ScreenPoweroffInterval = u"screen_poweroff_interval"_s;
const QString DarkTheme = u"dark_theme"_s;
const QString EnableEmbeddedBackend = u"enable_embedded_backend"_s;
const QString EmbeddedBackendPreset = u"embedded_backend_preset"_s;
const QString PincodeAreas = u"pincode_areas"_s;
} // namespace Key

// A file that lacks the key means ten minutes; a client without a file starts at one.
constexpr int MissingScreenPoweroffInterval = 600000;

} // namespace

FrontendSettings::FrontendSettings(RuntimePermissionsManager *permissionsManager,
                                   const QDir &folder, bool kiosk, bool keyboard, bool fullscreen,
                                   QObject *parent, std::chrono::milliseconds saveInterval)
    : QObject(parent)
    , m_permissionsManager(permissionsManager)
    , m_folder(folder)
    , m_kioskModeEnabled(kiosk)
    , m_virtualKeyboardEnabled(keyboard)
    , m_fullscreen(fullscreen)
{
    // The timer is set up before the file is read, because load may already call scheduleSave for
    // a PIN stored in the clear.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(saveInterval);
    connect(&m_saveTimer, &QTimer::timeout, this, &FrontendSettings::save);
    ensureDirExists(m_folder);
    const QVariant file = readFile();
    // An invalid variant means there was nothing to parse: the members keep their initial values
    // and a write is scheduled to create the file.
    if (file.isValid())
        load(file);
    else
        scheduleSave();
    m_loaded = true;
}

// Writes a change whose timer has not fired yet, or whose last write failed. The definition has to
// stay where ServerLoginCheck is a complete type, because destroying the unique_ptr member needs
// it.
FrontendSettings::~FrontendSettings()
{
    if (m_dirty)
        save();
}

QRegularExpression FrontendSettings::pincodeRule()
{
    // The pattern accepts the empty string and is not anchored, so callers that need a whole,
    // non-empty code must check both themselves.
    static const QRegularExpression rule(u"[0-9]*"_s);
    return rule;
}

QString FrontendSettings::filePath() const
{
    return m_folder.filePath(FileName);
}

QVariant FrontendSettings::readFile() const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Empty or malformed text ends here, the same as a file that does not open.
    if (document.isNull())
        return {};
    return document.toVariant();
}

void FrontendSettings::load(const QVariant &value)
{
    // Valid JSON that is not an object, such as an array, counts as an empty map, so each setting
    // gets its default for a missing key.
    const QVariantMap map = value.typeId() == QMetaType::QVariantMap ? value.toMap()
                                                                     : QVariantMap();
    m_hideExit = map.value(Key::HideExit, false).toBool();
    m_hideActionsEditor = map.value(Key::HideActionsEditor, true).toBool();
    m_usePincode = map.value(Key::UsePincode, false).toBool();
    m_lockConnections = map.value(Key::LockConnections, false).toBool();
    m_useScreenPoweroff = map.value(Key::UseScreenPoweroff, false).toBool();
    // The default covers only a missing key: a stored text such as "abc" is found, fails to
    // convert and gives 0, not 600000.
    m_screenPoweroffInterval = map.value(Key::ScreenPoweroffInterval, MissingScreenPoweroffInterval)
                                       .toInt();
    m_darkTheme = map.value(Key::DarkTheme, false).toBool();
    m_enableEmbeddedBackend = map.value(Key::EnableEmbeddedBackend, false).toBool();
    m_embeddedBackendPreset = map.value(Key::EmbeddedBackendPreset, 0).toInt();
    m_pincodeAreas = map.value(Key::PincodeAreas).toStringList();

    const QString pincode = map.value(Key::Pincode).toString();
    // A missing or empty code belongs in this branch, otherwise it would be taken for a clear-text
    // PIN and cause a rewrite.
    if (pincode.isEmpty() || SecretProtector::isProtected(pincode)) {
        // A code that does not decrypt (logged) keeps the lock closed: a server's
        // administrator opens it and sets a new PIN.
        const std::optional<QString> plain = SecretProtector::shared().unprotect(pincode);
        m_pincode = plain.value_or(QString());
        if (!plain)
            m_unreadablePincode = pincode;
        m_pincodeUnreadable = !plain.has_value();
    } else {
        // Written by an earlier client in the clear: rewritten protected.
        m_pincode = pincode;
        scheduleSave();
    }
}

QVariant FrontendSettings::toJson() const
{
    // Starts from the stored text that did not decrypt, so it survives rewrites caused by other
    // settings. The clear PIN never enters the map, even when protect fails.
    QString pincode = m_unreadablePincode;
    if (!m_pincode.isEmpty()) {
        const std::optional<QString> protectedCode = SecretProtector::shared().protect(m_pincode);
        if (protectedCode)
            pincode = *protectedCode;
        else
            qWarning() << "The PIN code cannot be stored protected: the file keeps the one it had";
    }
    return QVariantMap{
            {Key::HideExit, m_hideExit},
            {Key::HideActionsEditor, m_hideActionsEditor},
            {Key::UsePincode, m_usePincode},
            {Key::LockConnections, m_lockConnections},
            {Key::Pincode, pincode},
            {Key::UseScreenPoweroff, m_useScreenPoweroff},
            {Key::ScreenPoweroffInterval, m_screenPoweroffInterval},
            {Key::DarkTheme, m_darkTheme},
            {Key::EnableEmbeddedBackend, m_enableEmbeddedBackend},
            {Key::EmbeddedBackendPreset, m_embeddedBackendPreset},
            {Key::PincodeAreas, m_pincodeAreas},
    };
}

void FrontendSettings::save()
{
    // A failed write leaves the old file; the next change or the destruction tries again.
    QString reason;
    if (!AtomicFile::write(filePath(),
                           QJsonDocument::fromVariant(toJson()).toJson(QJsonDocument::Indented),
                           &reason)) {
        qWarning().noquote() << u"Can not write the client settings to %1: %2"_s.arg(filePath(),
                                                                                    reason);
        return;
    }
    // Reached only after a successful write. After a failure the flag stays set, which is what
    // makes the destructor try again.
    m_dirty = false;
}

// Starting a running timer restarts it, so a series of changes gives one write: with the default
// 10 s, changes at 0 s and 6 s are written at 16 s.
void FrontendSettings::scheduleSave()
{
    m_dirty = true;
    m_saveTimer.start();
}

template<typename T>
void FrontendSettings::change(T &member, const T &value, void (FrontendSettings::*notify)())
{
    // An equal value emits nothing and schedules nothing, which also ends loops between properties
    // bound both ways.
    if (member == value)
        return;
    // Assigned before the signal, so that a handler reading the property sees the new value.
    member = value;
    emit(this->*notify)();
    scheduleSave();
}

void FrontendSettings::setHideExit(bool hideExit)
{
    change(m_hideExit, hideExit, &FrontendSettings::hideExitChanged);
}

void FrontendSettings::setHideActionsEditor(bool hideActionsEditor)
{
    change(m_hideActionsEditor, hideActionsEditor, &FrontendSettings::hideActionsEditorChanged);
}

// Switches only the use of the PIN; the code itself stays stored.
void FrontendSettings::setUsePincode(bool usePincode)
{
    change(m_usePincode, usePincode, &FrontendSettings::usePincodeChanged);
}

void FrontendSettings::setLockConnections(bool lockConnections)
{
    change(m_lockConnections, lockConnections, &FrontendSettings::lockConnectionsChanged);
}

void FrontendSettings::setPincode(const QString &pincode)
{
    // While the stored PIN is unreadable, m_pincode is normally empty, so setting an empty code
    // returns here and the unreadable state remains.
    if (pincode == m_pincode)
        return;
    // A PIN that this run cannot protect leaves the stored one in the file.
    if (pincode.isEmpty() || SecretProtector::shared().protect(pincode))
        m_unreadablePincode.clear();
    // Cleared before change, because pincodeUnreadable shares the pincodeChanged signal and its
    // readers must find the new state when it arrives.
    m_pincodeUnreadable = false;
    change(m_pincode, pincode, &FrontendSettings::pincodeChanged);
}

void FrontendSettings::unlockWithServerLogin(const QString &address, const QString &login,
                                             const QString &password, const QString &newPincode)
{
    if (!pincodeUnreadable()) {
        emit serverUnlockFinished(false, tr("PIN-код читается: введите его"));
        return;
    }
    // Anchored because the bare rule would find a match inside any text: in "12a4" it matches
    // "12". The empty code passes even the anchored rule, hence the separate test.
    static const QRegularExpression whole(QRegularExpression::anchoredPattern(
            pincodeRule().pattern()));
    if (newPincode.isEmpty() || !whole.match(newPincode).hasMatch()) {
        emit serverUnlockFinished(false, tr("Новый PIN-код должен состоять из цифр"));
        return;
    }
    // Created and connected once, on first use; connecting on each call would make one result run
    // the handler several times.
    if (!m_loginCheck) {
        m_loginCheck = std::make_unique<ServerLoginCheck>();
        connect(m_loginCheck.get(), &ServerLoginCheck::finished, this,
                [this](bool administrator, const QString &message) {
                    if (!administrator) {
                        emit serverUnlockFinished(false, message);
                        return;
                    }
                    // The PIN is set before success is reported, so listeners of
                    // serverUnlockFinished already find pincodeUnreadable false.
                    setPincode(m_pendingPincode);
                    m_pendingPincode.clear();
                    emit serverUnlockFinished(true, QString());
                });
    }
    // Stored before the check starts, since the handler takes the PIN from this member and not
    // from the call's arguments.
    m_pendingPincode = newPincode;
    m_loginCheck->checkAdministrator(address, login, password);
}

void FrontendSettings::setUseScreenPoweroff(bool useScreenPoweroff)
{
    change(m_useScreenPoweroff, useScreenPoweroff, &FrontendSettings::useScreenPoweroffChanged);
}

// In milliseconds, so 600000 is ten minutes; the number is stored as given.
void FrontendSettings::setScreenPoweroffInterval(int screenPoweroffInterval)
{
    change(m_screenPoweroffInterval, screenPoweroffInterval,
           &FrontendSettings::screenPoweroffIntervalChanged);
}

void FrontendSettings::setDarkTheme(bool darkTheme)
{
    change(m_darkTheme, darkTheme, &FrontendSettings::darkThemeChanged);
}

void FrontendSettings::setEnableEmbeddedBackend(bool enableEmbeddedBackend)
{
    change(m_enableEmbeddedBackend, enableEmbeddedBackend,
           &FrontendSettings::enableEmbeddedBackendChanged);
}

void FrontendSettings::setEmbeddedBackendPreset(int embeddedBackendPreset)
{
    change(m_embeddedBackendPreset, embeddedBackendPreset,
           &FrontendSettings::embeddedBackendPresetChanged);
}

// The lists are compared element by element, so the same areas in another order count as a change.
void FrontendSettings::setPincodeAreas(const QStringList &pincodeAreas)
{
    change(m_pincodeAreas, pincodeAreas, &FrontendSettings::pincodeAreasChanged);
}
