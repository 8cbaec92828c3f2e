// Base of the client's controllers that act through the backend communicator: it holds the
// communicator and nothing else. The communicator is not owned and must outlive the
// controller (the client's one communicator belongs to the shell). GUI thread.
#pragma once

#include <QObject>

class AbstractBackendCommunicator;

class AbstractController : public QObject
{
    Q_OBJECT

public:
    explicit AbstractController(AbstractBackendCommunicator *communicator,
                                QObject *parent = nullptr)
        : QObject(parent)
        , m_communicator(communicator)
    { }

protected:
    AbstractBackendCommunicator *m_communicator = nullptr;
};
