/*
 * Reports true and clears the held moment unless InputClock::MadeBy accepts the stamp.
 */
#include "web/ui/StopMoment.h"

#include "web/ui/InputClock.h"

bool StopMoment::startsLookUp(std::uint32_t stamp)
{
    if (InputClock::MadeBy(stamp, m_moment))
        return false;
    m_moment = 0;
    return true;
}
