// Announces the USB radio stick coming and going: a thread of its own lists the HID
// devices with the stick's ids every 500 ms and signals each change, and two libusb
// hot-plug callbacks announce the same from the devices' descriptors. One instance per
// process (instance()); the signals come from the polling thread or from libusb's.
#pragma once

#include "hardware/host_devices/hiddevice.h"
#include "storage/clock.h"

#include <QObject>
#include <QThread>

#include <atomic>

#include <libusb.h>

class UsbNotifier : public QObject
{
    Q_OBJECT

public:
    static constexpr int pollMs = 500;
    static constexpr quint16 stickVendorId = 0x1234;
    static constexpr quint16 stickProductId = 0x0001;

    // The process-wide instance lists the system's devices on the wall clock; tests make
    // their own with a stand-in bus and a clock they move.
    explicit UsbNotifier(HidBus &bus = HidBus::system(), const Clock &clock = Clock::system());
    ~UsbNotifier() override;

    static UsbNotifier &instance();
    // Starts the instance's polling thread; later calls do nothing.
    static void start();
    // Starts this object's polling thread once.
    void startPolling();

    // libusb hot-plug callbacks; they return 0 so that libusb keeps them registered.
    static int LIBUSB_CALL onDeviceArrived(libusb_context *context, libusb_device *device,
                                           libusb_hotplug_event event, void *userData);
    static int LIBUSB_CALL onDeviceLeft(libusb_context *context, libusb_device *device,
                                        libusb_hotplug_event event, void *userData);

signals:
    void usbDeviceAttached(quint16 vendorID, quint16 productID);
    void usbDeviceDetached(quint16 vendorID, quint16 productID);

public slots:
    // The polling loop; runs in the notifier's thread until it is asked to stop.
    void process();

private:
    HidBus &bus;
    const Clock &clock;
    QThread thread;
    std::atomic<bool> stopRequested{false};
    bool started = false;
};
