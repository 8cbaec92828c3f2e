/*
 * Runs a polling loop in a thread of its own that compares the sticks listed now with the last
 * known presence and signals a difference. The constructor prepares the thread, startPolling
 * starts it, and the destructor ends it by flag, interruption and wake-up. The libusb callbacks
 * bypass the loop and its presence state: they emit on the process-wide instance, with the ids
 * from the descriptor.
 */
#include "hardware/host_devices/usbnotifier.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <chrono>

using namespace Qt::StringLiterals;

UsbNotifier::UsbNotifier(HidBus &bus, const Clock &clock)
    : bus(bus)
    , clock(clock)
{
    thread.setObjectName(u"USB notifier"_s);
    moveToThread(&thread);
    // Direct, so that process runs in the new thread, inside the started signal.
    connect(&thread, &QThread::started, this, &UsbNotifier::process, Qt::DirectConnection);
}

UsbNotifier::~UsbNotifier()
{
    // Set before the wake-up, so that the woken loop finds the flag raised.
    stopRequested = true;
    thread.requestInterruption();
    clock.wakeSleepers();
    if (thread.isRunning() && !thread.wait(QDeadlineTimer(1500)))
        qWarning() << "USB notifier thread did not stop in 1.5 s";
}

UsbNotifier &UsbNotifier::instance()
{
    static UsbNotifier notifier;
    return notifier;
}

void UsbNotifier::start()
{
    instance().startPolling();
}

void UsbNotifier::startPolling()
{
    if (started)
        return;
    started = true;
    thread.start(QThread::InheritPriority);
}

void UsbNotifier::process()
{
    bool present = false;
    while (true) {
        if (stopRequested || thread.isInterruptionRequested()) {
            // The thread's event loop has not begun yet, as process runs within the started
            // signal; the quit makes it end at once.
            thread.quit();
            return;
        }
        clock.sleepFor(std::chrono::milliseconds(pollMs), stopRequested);
        if (stopRequested)
            continue;
        const QList<HidDeviceInfo> found = bus.enumerate(stickVendorId, stickProductId);
        if (!found.isEmpty() && !present) {
            emit usbDeviceAttached(found.first().vendorId, found.first().productId);
            qDebug() << "Emitted attach signal";
            QThread::yieldCurrentThread();
            present = true;
        } else if (found.isEmpty() && present) {
            // No listed device is left to take the ids from, hence the constants.
            emit usbDeviceDetached(stickVendorId, stickProductId);
            qDebug() << "Emitted detach signal";
            QThread::yieldCurrentThread();
            present = false;
        }
    }
}

int LIBUSB_CALL UsbNotifier::onDeviceArrived(libusb_context *, libusb_device *device,
                                             libusb_hotplug_event, void *)
{
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
        return 0;
    emit instance().usbDeviceAttached(descriptor.idVendor, descriptor.idProduct);
    return 0;
}

int LIBUSB_CALL UsbNotifier::onDeviceLeft(libusb_context *, libusb_device *device,
                                          libusb_hotplug_event, void *)
{
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS)
        return 0;
    emit instance().usbDeviceDetached(descriptor.idVendor, descriptor.idProduct);
    return 0;
}
