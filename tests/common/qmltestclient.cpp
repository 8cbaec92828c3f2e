// The client's singletons for Qt Quick suites whose components use them (CLIENT_SINGLETONS of
// tarvik_add_qml_test): a "Backend" that stays disconnected until a test connects it, and the
// model adapter.
#include "fakecommunicator.h"
#include "qmlhelpers/modeltolistadapter.h"

#include <QQmlEngine>

QObject *tarvikQmlTestRegisterClientSingletons()
{
    auto *backend = new FakeCommunicator;
    qmlRegisterSingletonInstance<AbstractBackendCommunicator>("Backend", 1, 0, "Backend", backend);
    qmlRegisterType<ModelToListAdapter>("ModelToArrayAdapter", 1, 0, "ModelToArrayAdapter");
    return backend;
}
