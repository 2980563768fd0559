#pragma once

#include <functional>

// Lets a stop() that comes during a wait (from a handler the wait runs)
// reach the client being asked at the time: while this lives, slot calls the
// client's stop(); afterwards slot is empty.
class ScopedStop {
public:
    template <class Client>
    ScopedStop(std::function<void()>& slot, Client& client) : m_slot(slot)
    {
        m_slot = [&client] { client.stop(); };
    }
    ~ScopedStop() { m_slot = nullptr; }
    ScopedStop(const ScopedStop&) = delete;
    ScopedStop& operator=(const ScopedStop&) = delete;

private:
    std::function<void()>& m_slot;
};
