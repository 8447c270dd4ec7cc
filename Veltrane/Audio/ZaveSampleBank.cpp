/*
 * Loads recorded notes and renders them at a requested pitch and rate. A request picks the nearest
 * recording, decodes it if needed, resamples it to the target pitch, and for a finished buffer
 * applies the fade and gain. The manifest and the nylon set are each loaded once, and a failure is
 * stored and thrown again at every later request. The piano recordings, converted notes and
 * strummed set each have their own lock, so slow work on one does not block hits in another.
 */
#include "Veltrane/Audio/ZaveSampleBank.h"

#include "Common/Json.h"
#include "Common/Resampler.h"
#include "BatterloCore/Audio/AudioFile.h"
#include "Veltrane/AudioGraph/ZaveAudioError.h"
#include "Veltrane/Audio/internal/VoiceShaping.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <set>

namespace cj = common::json;

namespace {

const QString kBankPiano = QStringLiteral("piano");
const QString kBankNylon = QStringLiteral("nylon");

// Compares sets, so the instrument must have exactly the notes low to high: a gap or a note
// outside the range fails, while a repeated note goes unnoticed.
bool bankHasNotes(const std::vector<ZaveSampleBank::Entry>& entries, const QString& instrument, int low, int high) {
    std::set<int> notes;
    for (const auto& e : entries)
        if (e.instrument == instrument)
            notes.insert(e.midi);
    std::set<int> wanted;
    for (int m = low; m <= high; ++m)
        wanted.insert(m);
    return notes == wanted;
}

// A file name that stays inside the resource folder.
bool isPlainNoteName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

} // namespace

ZaveSampleBank::Entry ZaveSampleBank::Entry::fromJson(const cj::Value& v) { return cj::decodeFields<ZaveSampleBank::Entry>(v); }

cj::Value ZaveSampleBank::Entry::toJson() const { return cj::encodeFields(*this); }

ZaveSampleBank::Manifest ZaveSampleBank::Manifest::fromJson(const cj::Value& v) { return cj::decodeFields<ZaveSampleBank::Manifest>(v); }

cj::Value ZaveSampleBank::Manifest::toJson() const { return cj::encodeFields(*this); }

ZaveSampleBank& ZaveSampleBank::shared() {
    // A function-local static, so concurrent first calls still construct one bank.
    static ZaveSampleBank bank(zavebundle::main());
    return bank;
}

ZaveSampleBank::ZaveSampleBank(zavebundle::Reader resources) : m_resources(std::move(resources)) {}

const ZaveSampleBank::ManifestResult& ZaveSampleBank::manifest() {
    // Exceptions must be caught inside the callable. One that escaped would leave the flag unset,
    // and the load would run again at the next call.
    std::call_once(m_manifestOnce, [this] {
        try {
            const auto bytes = m_resources(QString::fromLatin1(folder), QStringLiteral("manifest.json"));
            if (!bytes)
                throw ZaveAudioError::unavailable(QStringLiteral("The bundled instrument samples are missing."));
            Manifest manifest = Manifest::fromJson(cj::parse(*bytes));
            // An entry without a correction passes; one that has it may move the pitch by at most
            // a semitone either way.
            const bool correctionsFit = std::all_of(manifest.entries.begin(), manifest.entries.end(), [](const Entry& e) {
                return !e.cents || (std::isfinite(*e.cents) && std::fabs(*e.cents) <= 100);
            });
            // Requires 88 piano notes and 44 nylon notes, which lets the lookups clamp to these
            // ranges and expect an entry.
            if (manifest.version != 1 || !bankHasNotes(manifest.entries, kBankPiano, 21, 108) ||
                !bankHasNotes(manifest.entries, kBankNylon, 40, 83) || !correctionsFit)
                throw ZaveAudioError::unavailable(QStringLiteral("The bundled instrument map is incomplete."));
            m_manifest.emplace(std::move(manifest));
        } catch (...) {
            m_manifest.emplace(std::current_exception());
        }
    });
    return *m_manifest;
}

ZaveKitPCM ZaveSampleBank::decode(const Entry& entry) {
    std::optional<QByteArray> bytes;
    // A name that is refused leaves the bytes empty and ends in the same error as a file that is
    // absent.
    if (isPlainNoteName(entry.file))
        bytes = m_resources(QString::fromLatin1(folder), entry.file);
    if (!bytes)
        throw ZaveAudioError::unavailable(QStringLiteral("A bundled instrument note is missing."));

    batterlo::AudioFileReader reader = batterlo::AudioFileReader::fromBytes(std::move(*bytes), QFileInfo(entry.file).suffix());
    const auto& info = reader.info();
    // The manifest must agree with the file itself: mono, the same rate, and no more frames than
    // the file holds. The cap is 30 seconds, which is 1,323,000 frames at 44,100 Hz.
    if (info.channelCount != 1 || info.sampleRate != entry.sampleRate || entry.frames <= 0 ||
        double(entry.frames) > std::trunc(entry.sampleRate * 30) || entry.frames > info.frames)
        throw ZaveAudioError::unavailable(QStringLiteral("Invalid bundled sample metadata: ") + entry.file);

    batterlo::SourceAudio audio = reader.read(0, entry.frames);
    if (audio.channels.empty() || qint64(audio.channels[0].size()) != entry.frames)
        throw ZaveAudioError::unavailable(QStringLiteral("Incomplete bundled sample decode: ") + entry.file);
    ZaveKitPCM pcm{std::move(audio.channels[0]), audio.sampleRate};
    // One sample that is not finite or lies beyond ±1 rejects the whole recording.
    for (float s : pcm.samples)
        if (!std::isfinite(s) || std::fabs(s) > 1)
            throw ZaveAudioError::buffer();
    return pcm;
}

const ZaveSampleBank::GuitarResult& ZaveSampleBank::guitarResult() {
    // All or nothing: one note that fails to decode makes the whole set fail. A manifest error is
    // rethrown into this catch, so it is stored here as well.
    std::call_once(m_guitarOnce, [this] {
        try {
            const auto& loaded = manifest();
            if (const auto* failure = std::get_if<std::exception_ptr>(&loaded))
                std::rethrow_exception(*failure);
            std::map<int, std::shared_ptr<const ZaveKitPCM>> notes;
            for (const auto& entry : std::get<Manifest>(loaded).entries)
                if (entry.instrument == kBankNylon)
                    notes[entry.midi] = std::make_shared<const ZaveKitPCM>(decode(entry));
            m_guitar.emplace(std::move(notes));
        } catch (...) {
            m_guitar.emplace(std::current_exception());
        }
    });
    return *m_guitar;
}

const std::map<int, std::shared_ptr<const ZaveKitPCM>>& ZaveSampleBank::nylonNotes() {
    const auto& guitar = guitarResult();
    if (const auto* failure = std::get_if<std::exception_ptr>(&guitar))
        std::rethrow_exception(*failure);
    // The reference stays valid for the bank's lifetime, because the stored result is not changed
    // after the one load.
    return std::get<0>(guitar);
}

std::pair<int, std::shared_ptr<const ZaveKitPCM>> ZaveSampleBank::source(int midi, bool nylon) {
    if (midi < 0 || midi > 127)
        throw ZaveAudioError::buffer();
    // Nylon note 30 is served by recording 40 and piano note 20 by 21. The root is returned with
    // the samples so that the caller can transpose by the difference.
    const int root = nylon ? std::clamp(midi, 40, 83) : std::clamp(midi, 21, 108);

    if (nylon) {
        // Needs no lock, since the nylon map is fixed once loaded.
        const auto& notes = nylonNotes();
        const auto found = notes.find(root);
        if (found == notes.end())
            throw ZaveAudioError::buffer();
        return {root, found->second};
    }

    // Held through the decode so that two callers asking for the same note do not both decode it;
    // the price is that other piano requests wait.
    std::lock_guard lock(m_lock);
    if (const auto cached = m_pianoCache.find(root); cached != m_pianoCache.end())
        return {root, cached->second};
    const auto& loaded = manifest();
    if (const auto* failure = std::get_if<std::exception_ptr>(&loaded))
        std::rethrow_exception(*failure);
    const auto& entries = std::get<Manifest>(loaded).entries;
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& e) { return e.instrument == kBankPiano && e.midi == root; });
    if (entry == entries.end())
        throw ZaveAudioError::buffer();
    auto pcm = std::make_shared<const ZaveKitPCM>(decode(*entry));
    // Eviction goes by insertion, and a hit above does not renew a note. It comes after the
    // decode, so a failed decode costs no cached note. Callers that still hold an evicted
    // recording keep it alive through their shared pointer.
    if (m_pianoOrder.size() >= size_t(pianoCacheSize)) {
        m_pianoCache.erase(m_pianoOrder.front());
        m_pianoOrder.pop_front();
    }
    m_pianoOrder.push_back(root);
    m_pianoCache[root] = pcm;
    return {root, pcm};
}

std::vector<int> ZaveSampleBank::cachedPianoNotes() {
    std::lock_guard lock(m_lock);
    return {m_pianoOrder.begin(), m_pianoOrder.end()};
}

double ZaveSampleBank::correction(int root, bool nylon) {
    const auto& loaded = manifest();
    if (const auto* failure = std::get_if<std::exception_ptr>(&loaded))
        std::rethrow_exception(*failure);
    const QString& instrument = nylon ? kBankNylon : kBankPiano;
    for (const Entry& e : std::get<Manifest>(loaded).entries)
        if (e.instrument == instrument && e.midi == root)
            return e.cents.value_or(0.0);
    return 0;
}

std::shared_ptr<const ZaveKitPCM> ZaveSampleBank::convert(int midi, bool nylon, double rate) {
    const auto [root, pcm] = source(midi, nylon);
    // Read as if recorded at a rate higher by the transposition and the correction.
    const double ratio = std::pow(2.0, (double(midi - root) + correction(root, nylon) / 100) / 12);
    try {
        return std::make_shared<const ZaveKitPCM>(
            ZaveKitPCM{common::Resampler::convertWhole(pcm->samples, pcm->sampleRate * ratio, rate), rate});
    } catch (const common::UserFacingError&) {
        // Callers are promised audio errors, so the resampler's own kind is translated here.
        throw ZaveAudioError::buffer();
    }
}

std::shared_ptr<const ZaveKitPCM> ZaveSampleBank::note(int midi, bool nylon, double rate) {
    // The finite check also keeps a rate that is not a number out of the cache key, where it would
    // break the map's ordering.
    if (midi < 0 || midi > 127 || !std::isfinite(rate) || rate < 8000 || rate > 384000)
        throw ZaveAudioError::buffer();
    const NoteKey key{nylon, midi, rate};
    {
        std::lock_guard lock(m_notesLock);
        if (const auto found = m_notes.find(key); found != m_notes.end()) {
            // Moving the key to the back marks it as most recently used. The search is linear but
            // covers at most 24 keys.
            std::erase(m_noteOrder, key);
            m_noteOrder.push_back(key);
            return found->second;
        }
    }
    // Converted without the lock so that hits on other notes are not held up. Two callers may
    // convert the same note at once; the check below keeps the first result and drops the second.
    auto made = convert(midi, nylon, rate);
    std::lock_guard lock(m_notesLock);
    if (const auto found = m_notes.find(key); found != m_notes.end())
        return found->second; // made meanwhile by another caller
    // The map and the order list must hold the same keys, so both change together under the lock.
    while (m_noteOrder.size() >= noteCacheSize) {
        m_notes.erase(m_noteOrder.front());
        m_noteOrder.pop_front();
    }
    m_notes.emplace(key, made);
    m_noteOrder.push_back(key);
    return made;
}

std::map<int, std::shared_ptr<const ZaveKitPCM>> ZaveSampleBank::strumNotes(double rate) {
    if (!std::isfinite(rate) || rate < 8000 || rate > 384000)
        throw ZaveAudioError::buffer();
    std::lock_guard lock(m_strumLock);
    // The stored rate starts at 0, which the check above refuses, so the first call builds the
    // set. A change of rate rebuilds all 53 notes.
    if (m_strumRate != rate) {
        std::map<int, std::shared_ptr<const ZaveKitPCM>> notes;
        for (int midi = strumLow; midi <= strumHigh; ++midi)
            notes.emplace(midi, convert(midi, true, rate));
        // Replaced only after every note has been made, so an error on the way leaves the previous
        // set and its rate intact.
        m_strum = std::move(notes);
        m_strumRate = rate;
    }
    // Copies the map but shares the samples, so the result stays usable after a later change of
    // rate.
    return m_strum;
}

audio::SharedAudioBuffer ZaveSampleBank::buffer(int midi, bool nylon, const ZaveAudioFormat& format,
                                                std::optional<double> duration, double gain) {
    const double rate = format.sampleRate;
    const auto pcm = note(midi, nylon, rate);
    const auto count = qint64(pcm->samples.size());
    const double frames = duration ? std::trunc(rate * *duration) : double(count);
    // The negated test also refuses a length that is not a number. Half a second at 48,000 Hz
    // passes as 24,000 frames.
    if (!(frames >= 1) || frames > std::trunc(rate * 60) || !std::isfinite(gain))
        throw ZaveAudioError::buffer();
    const auto n = qint64(frames);
    const auto buffer = zavepcm::make(format, n);
    float* out = buffer->channel(0);
    const double loudness = nylon ? 1.0 : 2.2;
    // Past the recording: silence.
    for (qint64 i = 0; i < std::min(n, count); ++i)
        out[i] = float(loudness * voiceshaping::fade(i, n, rate) * gain) * pcm->samples[size_t(i)];
    return buffer;
}
