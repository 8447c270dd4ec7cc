#include "Veltrane/Audio/ZaveElectricPianoNotes.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace electricpianonotes {

namespace {

using Keys = ZavePCMVoices::KeyboardBuffers;
using Making = std::shared_future<Keys>;

// One making of a key; the serial tells a retry from the making that failed.
struct Claim {
    Making making;
    quint64 serial = 0;
};

// A key in the store: its making, its size once made and when it was last asked for.
struct Entry {
    Claim claim;
    std::size_t bytes = 0; // 0 while being made
    quint64 lastUse = 0;
};

std::size_t sizeOf(const Keys& keys) {
    std::size_t bytes = 0;
    for (const auto& buffer : {keys.attack, keys.loop})
        if (buffer)
            bytes += std::size_t(buffer->frameLength()) * std::size_t(buffer->format().channels) * sizeof(float);
    return bytes;
}

struct NoteStore {
    std::mutex lock;
    double rate = 0;
    std::map<int, Entry> keys;
    quint64 serials = 0;
    quint64 uses = 0;
    std::size_t bytes = 0;         // of the keys made
    std::size_t limit = defaultByteLimit;
    std::set<int> planNotes;       // never let go
    // Declared last, so it is gone (its work finished) before the keys and the lock.
    QThreadPool workers;

    NoteStore() {
        // A core stays with the interface and the audio threads. Normal priority: the
        // scheduler may be waiting for a key.
        workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    }
    ~NoteStore() {
        workers.clear();
        workers.waitForDone();
    }

    void clear() {
        keys.clear();
        bytes = 0;
    }

    // The key's making, and the promise to keep when the caller is the one to make it.
    // Takes the lock.
    Claim claim(int midi, double sampleRate, std::optional<std::promise<Keys>>& promise) {
        const std::lock_guard hold(lock);
        if (rate != sampleRate) {
            clear();
            rate = sampleRate;
        }
        if (const auto found = keys.find(midi); found != keys.end()) {
            found->second.lastUse = ++uses;
            return found->second.claim;
        }
        promise.emplace();
        const Claim claimed{promise->get_future().share(), ++serials};
        keys.emplace(midi, Entry{claimed, 0, ++uses});
        return claimed;
    }

    void make(int midi, double sampleRate, std::promise<Keys>& promise, quint64 serial) {
        Keys made;
        try {
            made = ZavePCMVoices::keyboard(midi, zavepcm::mono(sampleRate), ZaveKeyboardTone::electricPiano);
        } catch (...) {
            promise.set_exception(std::current_exception());
            // Not kept: the next ask tries again.
            const std::lock_guard hold(lock);
            if (const auto found = keys.find(midi); found != keys.end() && found->second.claim.serial == serial)
                keys.erase(found);
            return;
        }
        const std::size_t size = sizeOf(made);
        promise.set_value(std::move(made));
        const std::lock_guard hold(lock);
        if (const auto found = keys.find(midi); found != keys.end() && found->second.claim.serial == serial) {
            found->second.bytes = size;
            bytes += size;
            trim(midi);
        }
    }

    // Lets the least recently asked-for keys go until the store fits its limit; keys the plan
    // uses, keys still being made and `keep` (just asked for) stay. With the lock held.
    void trim(std::optional<int> keep = std::nullopt) {
        while (bytes > limit) {
            auto oldest = keys.end();
            for (auto it = keys.begin(); it != keys.end(); ++it) {
                if (it->second.bytes == 0 || it->first == keep || planNotes.contains(it->first))
                    continue;
                if (oldest == keys.end() || it->second.lastUse < oldest->second.lastUse)
                    oldest = it;
            }
            if (oldest == keys.end())
                return; // all that is left is needed
            bytes -= oldest->second.bytes;
            keys.erase(oldest);
        }
    }
};

NoteStore& noteStore() {
    static NoteStore store;
    return store;
}

} // namespace

ZavePCMVoices::KeyboardBuffers key(int midi, double sampleRate) {
    NoteStore& store = noteStore();
    std::optional<std::promise<Keys>> promise;
    const Claim claimed = store.claim(midi, sampleRate, promise);
    if (promise)
        store.make(midi, sampleRate, *promise, claimed.serial);
    return claimed.making.get();
}

void prefetch(const std::vector<int>& notes, double sampleRate) {
    NoteStore& store = noteStore();
    {
        const std::lock_guard hold(store.lock);
        store.planNotes = std::set<int>(notes.begin(), notes.end());
        store.trim();
    }
    for (int midi : notes) {
        std::optional<std::promise<Keys>> promise;
        const Claim claimed = store.claim(midi, sampleRate, promise);
        if (!promise)
            continue;
        auto owned = std::make_shared<std::promise<Keys>>(std::move(*promise));
        store.workers.start([&store, midi, sampleRate, owned, serial = claimed.serial] {
            store.make(midi, sampleRate, *owned, serial);
        });
    }
}

void forget() {
    NoteStore& store = noteStore();
    const std::lock_guard hold(store.lock);
    store.clear();
}

void setByteLimit(std::size_t bytes) {
    NoteStore& store = noteStore();
    const std::lock_guard hold(store.lock);
    store.limit = bytes;
    store.trim();
}

std::size_t storedBytes() {
    NoteStore& store = noteStore();
    const std::lock_guard hold(store.lock);
    return store.bytes;
}

std::vector<int> storedNotes() {
    NoteStore& store = noteStore();
    const std::lock_guard hold(store.lock);
    std::vector<int> notes;
    for (const auto& [midi, entry] : store.keys)
        if (entry.bytes > 0)
            notes.push_back(midi);
    return notes;
}

std::size_t bytesOf(const ZavePCMVoices::KeyboardBuffers& keys) { return sizeOf(keys); }

} // namespace electricpianonotes
