#pragma once
// Some platforms drop multicast traffic unless an application holds a lock while it
// needs mDNS. The desktop does not; its lock does nothing.
namespace norvalin {

class MulticastLock {
public:
    virtual ~MulticastLock() = default;
    virtual void acquire() = 0;
    virtual void release() = 0;
};

class NoopMulticastLock final : public MulticastLock {
public:
    void acquire() override {}
    void release() override {}
};

} // namespace norvalin
