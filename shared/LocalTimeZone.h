#pragma once

// Without TZ the C library checks /etc/localtime again on every local-time
// conversion (mktime, as QDateTime uses it): a file status call under a process-wide
// lock that every thread converting a time, the engine's included, queues for. With
// TZ naming that same file it is read once. Call before any thread starts; a TZ
// already set is left as it is.
void PinLocalTimeZone();
