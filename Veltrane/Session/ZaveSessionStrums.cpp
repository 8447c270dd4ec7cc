// The student's saved strums: saving the current strum, loading a saved one, and importing a
// pasted strum code with its text kept first.

#include "Veltrane/Session/ZaveSession.h"

#include "Common/Dates.h"
#include "Common/Error.h"
#include "Common/UuidText.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Store/ZaveStore.h"

#include <algorithm>

namespace {

// Goes into the kind of each import record made by importStrumText.
const QString strumCodeKind = QStringLiteral("zto-strum-pattern-v1");

// Compares ids only, so a starter whose content has been edited still counts as one until it is
// given a new id.
bool isStarterID(const QUuid& id) {
    const auto& starters = ZaveStrumPattern::starters();
    return std::any_of(starters.begin(), starters.end(), [&](const ZaveStrumStarter& s) { return s.pattern.id == id; });
}

// A starter keeps its own identity: what the student changes is a named copy.
ZaveStrumPattern ownCopy(ZaveStrumPattern pattern) {
    pattern.id = common::uuids::make();
    pattern.title = QStringLiteral("My ") + pattern.title;
    return pattern;
}

} // namespace

void ZaveSession::useStrum(const QUuid& id) {
    const auto it = std::find_if(m_strumLibrary.begin(), m_strumLibrary.end(),
                                 [&](const ZaveStrumPattern& p) { return p.id == id; });
    if (it == m_strumLibrary.end())
        return;
    // Copied out of the library so that the edit doesn't depend on an iterator into
    // m_strumLibrary.
    const ZaveStrumPattern pattern = *it;
    editComposition([&](ZaveComposition& c) { c.strum = pattern; });
}

void ZaveSession::saveStrum() {
    if (!documentEditable())
        return;
    // The copy goes into the composition before the library, so both carry the same new id. The
    // first save of a starter adds an entry; a second save finds that id and overwrites the entry
    // instead of adding another.
    if (isStarterID(m_composition.strum.id)) {
        const ZaveStrumPattern copy = ownCopy(m_composition.strum);
        editComposition([&](ZaveComposition& c) { c.strum = copy; });
    }
    // Bound after the edit above, so it reads the strum with its new id and title.
    const ZaveStrumPattern& strum = m_composition.strum;
    std::vector<ZaveStrumPattern> strums = m_strumLibrary;
    const auto it = std::find_if(strums.begin(), strums.end(), [&](const ZaveStrumPattern& p) { return p.id == strum.id; });
    if (it != strums.end())
        *it = strum;
    else
        strums.push_back(strum);
    setStrumLibrary(std::move(strums));
}

QCoro::Task<> ZaveSession::importStrumText(QString text) {
    // One import runs at a time: the flag stays up across the suspension and a second call returns
    // at once.
    if (!documentEditable() || m_importingRhythm)
        co_return;
    m_importingRhythm = true;
    QPointer<ZaveSession> self(this);
    ZaveStore* store = &m_store;

    // The text exactly as pasted is kept before anything reads it.
    ZaveAsset asset;
    std::exception_ptr failure;
    try {
        asset = co_await store->preservePastedPayload(text.toUtf8());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // If the text couldn't be kept, nothing is parsed or recorded, and the flag comes down so the
    // student can try again.
    if (failure) {
        setErrorMessage(common::errorSentence(failure));
        m_importingRhythm = false;
        co_return;
    }

    // While this flag is up syncAudioConfiguration does nothing, so the lists can be replaced one
    // after another without the engine being configured in between.
    m_isRestoring = true;
    std::vector<ZaveAsset> assets = m_assets;
    assets.push_back(asset);
    setAssets(std::move(assets));
    // Built before parsing, because the record is stored whether or not the text turns out to be a
    // strum.
    ZaveImportRecord record{common::uuids::make(), asset.id, strumCodeKind,
                            common::dates::wholeSeconds(m_clock.now()), QString()};
    try {
        // parse runs before the library is touched, so a text that can't be read adds no strum and
        // leaves its error sentence in the record.
        ZaveStrumPattern pattern = ZaveStrumPattern::parse(ZaveStrumPattern::payload(text), asset.id);
        std::vector<ZaveStrumPattern> strums = m_strumLibrary;
        strums.push_back(std::move(pattern));
        setStrumLibrary(std::move(strums));
        record.conversionState = QStringLiteral("Strum ready \u00B7 original text preserved");
    } catch (...) {
        record.conversionState =
            QStringLiteral("Original text preserved \u00B7 ") + common::errorSentence(std::current_exception());
    }
    std::vector<ZaveImportRecord> imports = m_imports;
    imports.push_back(std::move(record));
    setImports(std::move(imports));
    m_isRestoring = false;

    if (!co_await saveAndAcknowledgeImport(asset.id))
        co_return;
    m_importingRhythm = false;
}
