// Whether a call made from another thread returns while the calling thread holds what it
// holds at that moment (a lock, a run in progress): a call that does not return within
// the wait was blocked by it. Calls still blocked are waited for at destruction, by when
// the caller has let go.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <vector>

class OtherThreadProbe
{
public:
    ~OtherThreadProbe()
    {
        for (std::future<void> &call : pending)
            call.wait();
    }

    bool returnsWithin(std::function<void()> call,
                       std::chrono::milliseconds wait = std::chrono::seconds(5))
    {
        std::future<void> result = std::async(std::launch::async, std::move(call));
        if (result.wait_for(wait) == std::future_status::ready)
            return true;
        pending.push_back(std::move(result));
        return false;
    }

private:
    std::vector<std::future<void>> pending;
};
