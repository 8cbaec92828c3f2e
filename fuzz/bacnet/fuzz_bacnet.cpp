// One UDP datagram as the BACnet/IP device reads it: BVLC, NPDU and APDU, and the request of
// every service the device answers, against a device that holds an object of every kind it
// serves. Input: the datagram.
#include "fuzzentries.h"

#include "integration/bacnet/bacnetdevice.h"

namespace {

struct Station
{
    Station()
        : device(objects)
    {
        Bacnet::DeviceSettings &settings = objects.device();
        settings.instance = 1234;
        settings.name = "Station";
        settings.location = "Plant room";
        settings.timeSynchronization = true;
        using namespace Bacnet;
        for (const quint16 type : ObjectDatabase::listedTypes())
            objects.create(type, 0);
        objects.create(ObjectAnalogValue, 1);
        if (Object *power = objects.object(ObjectAnalogValue, 0)) {
            power->name = "Hall, power";
            power->real = 42.5f;
            power->writeEnabled = true;
        }
        if (Object *mode = objects.object(ObjectMultiStateValue, 0)) {
            mode->name = "Hall, mode";
            mode->stateTexts = {"Auto", "Manual"};
            mode->writeEnabled = true;
        }
        if (Object *mode = objects.object(ObjectMultiStateInput, 0))
            mode->stateTexts = {"Off", "On", "Fault"};
        if (Object *light = objects.object(ObjectBinaryValue, 0))
            light->writeEnabled = true;
        if (Object *view = objects.object(ObjectStructuredView, 0)) {
            view->name = "Hall";
            view->subordinates.push_back(Subordinate{objects.deviceId(),
                                                     ObjectId{ObjectAnalogValue, 0}, 0, 0});
            view->subordinates.push_back(Subordinate{objects.deviceId(),
                                                     ObjectId{ObjectMultiStateValue, 0}, 0, 0});
        }
        device.timeSynchronization = [](const Date &, const Time &) {};
        device.setGlobalAddress(0xC0A80001, 47808);
    }

    Bacnet::ObjectDatabase objects;
    Bacnet::Device device;
};

} // namespace

int fuzzBacnet(const uint8_t *data, size_t size)
{
    // A fresh device for every input: a write of one input must not change what the next reads.
    Station station;
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::vector<Bacnet::Datagram> answers
            = station.device.handle(datagram, 0x7F000001, 47900);
    for (const Bacnet::Datagram &answer : answers) {
        // Every answer is a whole BVLC frame whose length field counts it.
        TARVIK_FUZZ_CHECK(answer.data.size() >= 4 && quint8(answer.data[0]) == 0x81);
        TARVIK_FUZZ_CHECK((quint8(answer.data[2]) << 8 | quint8(answer.data[3]))
                          == answer.data.size());
    }
    return 0;
}

TARVIK_FUZZ_ENTRY(fuzzBacnet)
