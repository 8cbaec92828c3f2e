/*
 * Implements the HID interfaces on hidapi. The single bus initialises the library when first asked
 * for and shuts it down at the end of the process. Devices it opens own their handle and close it
 * on destruction. If initialisation fails, opening and listing simply yield nothing.
 */
#include "hardware/host_devices/hiddevice.h"

#include <hidapi.h>

HidDevice::~HidDevice() = default;
HidBus::~HidBus() = default;

namespace {

class HidapiDevice final : public HidDevice
{
public:
    explicit HidapiDevice(hid_device *handle)
        : handle(handle)
    { }
    ~HidapiDevice() override { hid_close(handle); }

    int write(const QByteArray &report) override
    {
        return hid_write(handle, reinterpret_cast<const unsigned char *>(report.constData()),
                         size_t(report.size()));
    }

    int read(char *buffer, int size, int timeoutMs) override
    {
        return hid_read_timeout(handle, reinterpret_cast<unsigned char *>(buffer), size_t(size),
                                timeoutMs);
    }

private:
    hid_device *handle;
};

class HidapiBus final : public HidBus
{
public:
    HidapiBus() { initialised = hid_init() == 0; }
    ~HidapiBus() override
    {
        // Only a successful hid_init is paired with hid_exit.
        if (initialised)
            hid_exit();
    }

    std::unique_ptr<HidDevice> open(quint16 vendorId, quint16 productId) override
    {
        if (!initialised)
            return {};
        // The null serial number accepts any device with these ids, so the first match is opened.
        hid_device *handle = hid_open(vendorId, productId, nullptr);
        if (!handle)
            return {};
        return std::make_unique<HidapiDevice>(handle);
    }

    QList<HidDeviceInfo> enumerate(quint16 vendorId, quint16 productId) override
    {
        QList<HidDeviceInfo> found;
        if (!initialised)
            return found;
        hid_device_info *list = hid_enumerate(vendorId, productId);
        // Copies just the ids, so the result stays valid after the list is freed. A null list,
        // from no match or a failure, skips the loop.
        for (const hid_device_info *info = list; info; info = info->next)
            found.append({info->vendor_id, info->product_id});
        // Released after every poll: a stick left plugged in must not grow the heap.
        if (list)
            hid_free_enumeration(list);
        return found;
    }

private:
    bool initialised = false;
};

} // namespace

HidBus &HidBus::system()
{
    // Built on the first call; the language makes concurrent first calls wait for that one
    // construction.
    static HidapiBus bus;
    return bus;
}
