#include "Veltrane/Audio/ZaveElectricPianoNotes.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace electricpianonotes {

namespace {

using Keys = ZavePCMVoices::KeyboardBuffers;
using Making = std::shared_future<Keys>;

// One making of a key; the serial tells a retry from the making that failed.
struct Claim {
    Making making;
    quint64 serial = 0;
};

struct NoteStore {
    std::mutex lock;
    double rate = 0;
    std::map<int, Claim> keys;
    quint64 serials = 0;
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

    // The key's making, and the promise to keep when the caller is the one to make it.
    // Takes the lock.
    Claim claim(int midi, double sampleRate, std::optional<std::promise<Keys>>& promise) {
        const std::lock_guard hold(lock);
        if (rate != sampleRate) {
            keys.clear();
            rate = sampleRate;
        }
        if (const auto found = keys.find(midi); found != keys.end())
            return found->second;
        promise.emplace();
        const Claim claimed{promise->get_future().share(), ++serials};
        keys.emplace(midi, claimed);
        return claimed;
    }

    void make(int midi, double sampleRate, std::promise<Keys>& promise, quint64 serial) {
        try {
            promise.set_value(ZavePCMVoices::keyboard(midi, zavepcm::mono(sampleRate), ZaveKeyboardTone::electricPiano));
        } catch (...) {
            promise.set_exception(std::current_exception());
            // Not kept: the next ask tries again.
            const std::lock_guard hold(lock);
            if (const auto found = keys.find(midi); found != keys.end() && found->second.serial == serial)
                keys.erase(found);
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
    store.keys.clear();
}

} // namespace electricpianonotes
