#include "storage/clock.h"

#include <thread>

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void sleepFor(std::chrono::milliseconds duration) const override
    {
        // Resumes after signals until the whole time has passed.
        std::this_thread::sleep_for(duration);
    }
};

} // namespace

Clock::~Clock() = default;

const Clock &Clock::system()
{
    static const SystemClock clock;
    return clock;
}
