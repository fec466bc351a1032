#pragma once

// The hours, minutes and seconds of the talk timer.
struct TalkCounters
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;

    // One second more: 59 seconds roll into a minute, 59 minutes into an hour.
    void tick()
    {
        if (++seconds >= 60) {
            seconds = 0;
            if (++minutes >= 60) {
                minutes = 0;
                ++hours;
            }
        }
    }
};
