#pragma once

// The process's local time zone.
namespace MDLocalTime {

// With TZ unset, the C library looks at /etc/localtime again (a stat of the file) on every
// conversion between local time and UTC, and every figure over a range converts each day a few
// times: on three years by day that was a fifth of a view's refresh. Naming the same file in TZ
// gives the same zone, read once. Call it first thing in main, before any thread exists; a TZ
// that is set, even to nothing (UTC), is left as it is. A change of the system's zone is then
// seen at the next start, as most desktop programs see it.
void pinZone();

} // namespace MDLocalTime
