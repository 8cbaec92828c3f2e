// One fault report of one device. Plain value, usable on any thread; the kinds of
// fault carry meta-object data so that their names and count can be read at run time.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QUuid>

#include <cstdint>

namespace Model {

struct Fault
{
    Q_GADGET

public:
    // Codes arrive as integers from stored rows and device scripts: read them with
    // enumFromInt (model/enumfromint.h).
    enum GeneralFault : int32_t {
        FaultNone = 0,
        FaultCommunication = 1,
        FaultPowerLoss = 2,
        FaultDevice = 3,
        FaultPowerUsage = 4,
        FaultConfiguration = 5,
        FaultDuplicateAddress = 6,
        FaultNoRouter = 7,
        FaultCorruptData = 8,
        FaultDisconnectedRouter = 9,
        FaultAuth = 10,
    };
    Q_ENUM(GeneralFault)

    Fault() = default;
    Fault(const QUuid &byUid, const QDateTime &time, GeneralFault errorCode, int detailCode)
        : byUid(byUid)
        , time(time)
        , errorCode(errorCode)
        , detailCode(detailCode)
    { }

    // Russian text of a code, a null text outside the enumeration; callers translate it
    // in the context "Faults". Defined in tarvik_conversion.
    static QString codeToString(int code);
    // Every code of the enumeration with its text. Defined in tarvik_conversion.
    static QHash<int, QString> faultCodeTexts();

    // The code of a number from a stored row or a peer. A number the enumeration does not
    // name is read as a device fault: a report of some fault is never shown as "no fault".
    static GeneralFault codeFromInt(qint64 code);

    // Two reports of the same fault are equal whoever reported them and when.
    bool operator==(const Fault &other) const
    {
        return errorCode == other.errorCode && detailCode == other.detailCode;
    }

    QUuid byUid;
    QDateTime time;
    GeneralFault errorCode = FaultNone;
    int detailCode = 0; // device-specific refinement; 0 when there is none
};

} // namespace Model

Q_DECLARE_METATYPE(Model::Fault)
