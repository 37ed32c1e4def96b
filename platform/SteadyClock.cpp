/*
 * Clock::Steady hands out one SteadyClock, made on the first call and shared thereafter.
 */
#include "platform/SteadyClock.h"

Clock& Clock::Steady() {
    static SteadyClock clock;
    return clock;
}
