// The guitar recordings bank: the user's mapped guitar chords decoded in the background for
// the strum and progression layers, within a fixed memory limit.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Error.h"
#include "Common/UuidText.h"
#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Model/ZaveStoreError.h"
#include "Veltrane/Store/ZaveStore.h"

#include <algorithm>

namespace {

// About three minutes of decoded guitar at 44.1 kHz.
constexpr std::size_t sessionGuitarBankLimit = 8'000'000;

// Resolves the asset's local path through the store, then hands it to the decoder. The mapping,
// asset and token are taken by value, so they live in this coroutine's frame across both awaits
// and do not depend on lists the session may change meanwhile.
QCoro::Task<ZaveDecodedGuitarSample> sessionDecodeGuitar(ZaveStore* store, ZaveKitDecoder* decoder,
                                                         ZaveGuitarSample mapping, ZaveAsset asset,
                                                         ZaveCancelToken cancel) {
    const QString url = co_await store->assetURL(asset);
    cancel.check(); // the decoder goes with a session closed meanwhile
    co_return co_await decoder->decodeGuitar(mapping, url, cancel);
}

} // namespace

// Starts a fresh build of the bank: it ends the earlier run, picks the mappings that can sound,
// empties the engine and launches decodeGuitarRecordings. Nothing happens before the session has
// loaded or while it is being restored.
void ZaveSession::prepareGuitarRecordings() {
    if (!m_didLoad || m_isRestoring)
        return;
    // The old token must be cancelled before it is replaced, because the earlier run is holding
    // that one. The new request id is a second guard, compared just before a finished bank is
    // published.
    m_guitarCancel.cancel();
    m_guitarCancel = ZaveCancelToken{};
    m_guitarRequest = common::uuids::make();

    const auto& items = m_audioLibrary.items;
    std::vector<ZaveGuitarSample> active;
    for (const ZaveGuitarSample& mapping : m_guitarSamples) {
        const bool heard = std::any_of(items.begin(), items.end(), [&](const ZaveAudioItem& item) {
            return item.id == mapping.audioID && !item.removedAt;
        });
        // Both sides must be present: a mapping that is not removed but points to a removed or
        // unknown audio item is left out.
        if (!mapping.removedAt && heard)
            active.push_back(mapping);
    }

    // Old and new banks never reach the scheduler together: the built-in sound plays meanwhile.
    std::vector<ZaveDecodedGuitarSample> reuse = std::exchange(m_decodedGuitar, {});
    if (ZaveAudioEngine* engine = m_audioEngine)
        engine->setGuitarSamples({});

    if (active.empty()) {
        setPreparingGuitar(false);
        // With no mappings at all the message is cleared; with mappings of which none is active,
        // the user is told why the built-in sound plays.
        setGuitarSoundMessage(m_guitarSamples.empty()
                                  ? std::nullopt
                                  : std::optional<QString>(QStringLiteral("No active guitar recordings · built-in sound in use")));
        return;
    }
    // Set before the launch, because a QCoro task runs at once up to its first suspension. When
    // each recording is reused the run can finish inside the call, and its "ready" message would
    // otherwise be overwritten.
    setPreparingGuitar(true);
    setGuitarSoundMessage(QStringLiteral("Preparing guitar recordings…"));
    decodeGuitarRecordings(QPointer<ZaveSession>(this), m_guitarRequest, std::move(active), std::move(reuse),
                           m_guitarCancel);
}

// Builds the bank one recording at a time and reaches the session through the guarded pointer,
// since the session can be destroyed during an await. A recording that fails is noted and skipped;
// cancellation ends the run without touching the session.
QCoro::Task<> ZaveSession::decodeGuitarRecordings(QPointer<ZaveSession> self, QUuid request,
                                                  std::vector<ZaveGuitarSample> mappings,
                                                  std::vector<ZaveDecodedGuitarSample> reuse, ZaveCancelToken cancel) {
    std::vector<ZaveDecodedGuitarSample> bank;
    std::size_t total = 0;
    QStringList failures;
    for (const ZaveGuitarSample& mapping : mappings) {
        if (!self || cancel.isCancelled())
            co_return;
        std::optional<ZaveDecodedGuitarSample> entry;
        // Only a wholly equal mapping reuses its decoded audio; an edited one is decoded again.
        // The entry is copied, so an equal mapping later in the list can still find it.
        if (const auto kept = std::find_if(reuse.begin(), reuse.end(),
                                           [&](const ZaveDecodedGuitarSample& e) { return e.mapping == mapping; });
            kept != reuse.end()) {
            entry = *kept;
        } else {
            std::exception_ptr failure;
            try {
                // The item and its asset as they are now: either may have gone since the start.
                const auto& items = self->m_audioLibrary.items;
                const auto item = std::find_if(items.begin(), items.end(),
                                               [&](const ZaveAudioItem& i) { return i.id == mapping.audioID; });
                const auto asset = item == items.end()
                                       ? self->m_assets.end()
                                       : std::find_if(self->m_assets.begin(), self->m_assets.end(),
                                                      [&](const ZaveAsset& a) { return a.id == item->assetID; });
                if (asset == self->m_assets.end())
                    throw ZaveStoreError::missingAsset();
                entry = co_await sessionDecodeGuitar(&self->m_store, self->m_guitarDecoder.get(), mapping, *asset,
                                                     cancel);
            } catch (const common::CancellationError&) {
                co_return;
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                failures.push_back(mapping.name + QStringLiteral(": ") + common::errorSentence(failure));
                continue;
            }
        }
        if (cancel.isCancelled())
            co_return;
        const std::size_t count = entry->pcm.samples.size();
        // The limit counts samples, and a total exactly on it still fits. With 7,500,000 held, a
        // recording of 600,000 is skipped, while a following one of 400,000 brings the total to
        // 7,900,000.
        if (total + count > sessionGuitarBankLimit) {
            // Later, smaller recordings may still fit.
            failures.push_back(mapping.name + QStringLiteral(": Trim the bank to fit the local audio memory limit"));
            continue;
        }
        total += count;
        bank.push_back(std::move(*entry));
    }
    if (!self || cancel.isCancelled() || self->m_guitarRequest != request)
        co_return;
    ZaveSession& session = *self;
    // The session keeps a copy and the engine gets the moved original, so the count below is read
    // from the member, not from bank.
    session.m_decodedGuitar = bank;
    if (ZaveAudioEngine* engine = session.m_audioEngine)
        engine->setGuitarSamples(std::move(bank));
    session.setPreparingGuitar(false);
    const qsizetype ready = qsizetype(session.m_decodedGuitar.size());
    QString message = QString::number(ready) + QStringLiteral(" guitar recording") +
                      (ready == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" ready");
    if (!failures.isEmpty())
        message += QStringLiteral(" · ") + failures.join(QStringLiteral(" · "));
    session.setGuitarSoundMessage(message);
}
