// Choosing the drum kit: no imported kit (the built-in sound), or an imported kit whose
// samples are decoded in the background and installed in the audio engine once they are ready.

#include "Veltrane/Session/ZaveSession.h"

#include "Veltrane/Audio/ZaveAudioEngine.h"
#include "Veltrane/Audio/ZaveKitDecoder.h"
#include "Veltrane/Drums/ZaveKitPayload.h"
#include "Veltrane/Store/ZaveStore.h"

#include <algorithm>

namespace {

// The decoded samples of an imported kit: a slice of a library recording, or the samples a
// kit file carries, written out by the store and decoded from there.
QCoro::Task<ZaveDecodedKit> sessionDecodeKit(ZaveStore* store, ZaveKitDecoder* decoder, ZaveDrumKit kit,
                                             ZaveAsset asset, QUuid id, ZaveCancelToken cancel) {
    if (kit.sourceSlice) {
        const QString url = co_await store->assetURL(asset);
        cancel.check(); // the decoder goes with a session closed meanwhile
        co_return co_await decoder->decodeSlice(*kit.sourceSlice, url, id, kit.name, cancel);
    }
    const QByteArray bytes = co_await store->readPayload(asset);
    cancel.check();
    const ZaveKitPayload payload = ZaveKitPayload::parse(bytes, asset.id);
    const QStringList urls = co_await store->kitSampleURLs(payload);
    cancel.check();
    co_return co_await decoder->decode(payload, urls, id, cancel);
}

} // namespace

void ZaveSession::useKit(const std::optional<QUuid>& id) {
    if (!documentEditable())
        return;
    const quint64 request = ++m_kitRequest; // wraps at the top of its range
    m_kitCancel.cancel();
    m_kitCancel = ZaveCancelToken{};
    setPreparingKit(false);
    if (!id) {
        setActiveDrumKitID(std::nullopt);
        schedulePersistence();
        m_audio->installBuiltInKit();
        setKitMessage(builtinkits::title(m_composition.builtInDrumKit.value_or(ZaveBuiltInDrumKit::warm)));
        return;
    }
    const auto kit = std::find_if(m_drumKits.begin(), m_drumKits.end(), [&](const ZaveDrumKit& k) {
        return k.id == *id && !k.removedAt && !k.issue;
    });
    if (kit == m_drumKits.end())
        return;
    const auto asset = std::find_if(m_assets.begin(), m_assets.end(),
                                    [&](const ZaveAsset& a) { return a.id == kit->originalAssetID; });
    if (asset == m_assets.end())
        return;
    setPreparingKit(true);
    setKitMessage(QStringLiteral("Decoding ") + kit->name + QStringLiteral("…"));
    prepareImportedKit(QPointer<ZaveSession>(this), request, *kit, *asset, *id, m_kitCancel);
}

QCoro::Task<> ZaveSession::prepareImportedKit(QPointer<ZaveSession> self, quint64 request, ZaveDrumKit kit,
                                              ZaveAsset asset, QUuid id, ZaveCancelToken cancel) {
    if (!self)
        co_return;
    std::shared_ptr<const ZaveDecodedKit> decoded;
    std::exception_ptr failure;
    try {
        ZaveDecodedKit made = co_await sessionDecodeKit(&self->m_store, self->m_kitDecoder.get(), kit, asset, id, cancel);
        // A cancelled preparation never installs, even when its decoding had finished.
        cancel.check();
        decoded = std::make_shared<const ZaveDecodedKit>(std::move(made));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    ZaveSession& session = *self;
    // Only the newest request may change what the user sees and hears.
    if (session.m_kitRequest != request)
        co_return;
    if (failure) {
        session.setKitMessage(QStringLiteral("Kit unavailable · ") + common::errorSentence(failure));
    } else if (const auto now = std::find_if(session.m_drumKits.begin(), session.m_drumKits.end(),
                                             [&](const ZaveDrumKit& k) { return k.id == id; });
               now == session.m_drumKits.end() || now->removedAt) {
        // Removed while it was decoded: dropped without a word.
    } else if (session.m_core.microphoneActive || session.m_recorder->isBusy()) {
        session.setKitMessage(QStringLiteral("Finish microphone use, then prepare this kit again."));
    } else {
        if (ZaveAudioEngine* engine = session.m_audioEngine)
            engine->installKit(decoded);
        session.setActiveDrumKitID(id);
        session.schedulePersistence();
        session.prepareKit(id);
        session.setKitMessage(kit.name + QStringLiteral(" · samples ready"));
    }
    session.setPreparingKit(false);
}
