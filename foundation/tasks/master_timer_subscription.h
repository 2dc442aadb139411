#pragma once

// The application's own subscription to the master timer: its edit-cursor
// blink step joins the observer group of a rate. The returned connection
// ends the subscription when it is destroyed or assigned over, so the
// application keeps it as a member.

#include "foundation/tasks/master_timer.h"
#include "foundation/events/connection.h"

// Rates without a group of their own (anything but 100, 25, 20, 10, 5, 3
// and 2 per second) join the once-a-second group. Main thread.
template <typename Application>
TSubjectConnection SubscribeToMasterTimer(TMasterTimer& timer, Application* application, int rate)
{
    return timer.rateGroup(rate).template observe<&Application::BlinkEditCursor>(application);
}
