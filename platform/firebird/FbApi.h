#pragma once

// Internal helpers of the Firebird layer; not for use outside platform/firebird.

#include "platform/firebird/FbEnvironment.h"
#include "platform/firebird/FbError.h"

#include <firebird/Interface.h>
#include <utility>

// A status object for one call sequence on the current thread. Firebird status
// objects are not shared between threads, so each operation makes its own.
class FbStatus {
public:
    FbStatus() : m_wrapper(FbEnvironment::master()->getStatus()) {}
    ~FbStatus() { m_wrapper.dispose(); }
    FbStatus(const FbStatus &) = delete;
    FbStatus &operator=(const FbStatus &) = delete;

    Firebird::ThrowStatusWrapper *get() { return &m_wrapper; }

private:
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Firebird's formatted text of a failed status (every line of it).
FbError fbErrorFrom(const Firebird::IStatus *status);

// Runs `call`, turning the library's exceptions into FbError.
template <class Call> auto fbGuard(Call &&call) -> decltype(call())
{
    try {
        return call();
    } catch (const Firebird::FbException &e) {
        throw fbErrorFrom(e.getStatus());
    }
}
