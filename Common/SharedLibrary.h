#pragma once

// Libraries that bring many others with them and serve only some features are opened by name
// when first used instead of being linked, so the program does not load them to start.

#include <QString>

#include <atomic>
#include <mutex>

namespace common::sharedlibrary {

// Opens the library with this file name (as the dynamic linker finds it) for the life of the
// process, its symbols bound now and kept to itself; null with the first failure's reason in
// `reason` (left as it is when already set).
void* open(const char* fileName, QString& reason);

// The address of `name` in `library`, or null with the reason in `reason` (as above).
void* symbol(void* library, const char* name, const char* libraryName, QString& reason);

// Says once, in the audio log, that `what` could not be opened (`librariesOpened` false) or
// could not be used (a function is missing), and why.
void warnUnavailable(const char* what, bool librariesOpened, const QString& reason);

// A table of the functions the program calls from libraries opened when it is first asked for,
// from any thread; later calls only read. `resolve(api, reason)` opens the libraries and fills
// `api`, leaving the first failure's reason in `reason`; it answers whether the libraries opened.
template <class Api>
class FunctionTable {
public:
    using Resolve = bool (*)(Api& api, QString& reason);
    FunctionTable(const char* what, Resolve resolve) : m_what(what), m_resolve(resolve) {}

    // The table; null when a library or one of its functions is missing.
    const Api* api() { return opened() ? &m_api : nullptr; }
    // Why api() is null; empty while it is not.
    QString unavailableReason() {
        opened();
        return m_reason;
    }
    // Whether the libraries are open, without opening them.
    bool isLoaded() const { return m_loaded.load(std::memory_order_acquire); }

private:
    bool opened() {
        std::call_once(m_once, [this] {
            const bool librariesOpened = m_resolve(m_api, m_reason);
            if (librariesOpened && m_reason.isEmpty())
                m_loaded.store(true, std::memory_order_release);
            else
                warnUnavailable(m_what, librariesOpened, m_reason);
        });
        return m_loaded.load(std::memory_order_acquire);
    }

    const char* const m_what;
    const Resolve m_resolve;
    std::once_flag m_once;
    std::atomic<bool> m_loaded{false};
    Api m_api;
    QString m_reason;
};

} // namespace common::sharedlibrary
