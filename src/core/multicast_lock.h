#pragma once
// What the advertiser holds while it announces, for platforms that drop multicast traffic
// unless an application holds a lock. It does nothing on this build.
namespace norvalin {

class MulticastLock {
public:
    void acquire() {}
    void release() {}
};

} // namespace norvalin
