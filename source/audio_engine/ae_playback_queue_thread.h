#pragma once

// Changing the chain of a running queue from outside.

class TAudioQueueThread;
class TPluginReference;

// Holds the queue, reconnects the other elements to the format of the first
// active one, takes the element out of the chain (ending its pass and
// removing it) and, with release set, releases it. False for a null
// reference or an element that is not in the queue (error 1022, reported).
// Main thread.
bool RemoveElementFromRunningQueue(TAudioQueueThread& queue, TPluginReference* reference, bool release);

// The Qt event type posted to the master section after a running queue's
// chain changed; registered on first use.
int QueueChangedEventType();
