#pragma once

// The built-in teaching materials with stable ids, their search, and the diagram description
// of any lesson material. No instances; every member is pure apart from the one-time build of
// the catalogue.

#include "Veltrane/Teacher/TeacherMaterial.h"

#include "Veltrane/Guitar/ZaveFretboardFingering.h"
#include "Veltrane/Guitar/ZaveGuitarShape.h"
#include "Veltrane/Model/ZaveChord.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

struct ZaveLessonMaterial;

class TeacherMaterialCatalog {
public:
    TeacherMaterialCatalog() = delete;

    // Built on first read (once, also under concurrent readers), then never changed.
    static const std::vector<TeacherMaterial>& all();
    // The same list built afresh; all() keeps its first build.
    static std::vector<TeacherMaterial> build();

    // SHA-256 of the key's UTF-8 bytes as a UUID, version nibble 4 and variant nibble 8.
    static QUuid stableID(const QString& key);

    // One material: its id from the key, or from "bookmark:" + title + ":" + the target's
    // sorted JSON; its lesson link (on `linkHost`, else on the setting's host); its diagram.
    // Throws the target's encoding or link error.
    static TeacherMaterial make(const QString& title, const ZaveLessonMaterial& target, const QStringList& aliases,
                                const std::optional<QString>& key, bool currentGuitarVoicings,
                                bool legacyArpeggioSpelling,
                                const std::optional<TeacherDiagram>& preparedDiagram = std::nullopt,
                                const std::optional<QString>& linkHost = std::nullopt);

    // Whether `materials` is the built catalogue itself (never builds it).
    static bool isCatalogue(const std::vector<TeacherMaterial>& materials);

    // Materials matching a typed or spoken phrase, best first, at most `limit`.
    static std::vector<TeacherMaterial> search(const QString& query, const std::vector<TeacherMaterial>& materials,
                                               int limit);
    // The search's normal form: folded, accidentals spelt as words, enharmonic roots as the
    // catalogue says them, words of letters and digits joined by single blanks.
    static QString normalize(const QString& text);

    // The drawable description of a lesson material; the grip or fingering given here takes the
    // place of the harmony's own.
    static TeacherDiagram diagram(const QString& title, const ZaveLessonMaterial& target, bool legacyArpeggioSpelling,
                                  const std::optional<ZaveGuitarShape>& guitarShape = std::nullopt,
                                  const std::optional<ZaveFretboardFingering>& stringFingering = std::nullopt);

    // Note names spelt on consecutive letters (scales, with the tonic again at the end), on
    // stacked thirds (arpeggios), and per sounding note (chords).
    static QStringList spelledScale(int root, const std::vector<int>& pcs, bool pentatonic, bool minor);
    static QStringList spelledArpeggio(int root, const std::vector<int>& pcs);
    static QStringList spelledChord(int root, ZaveChordQuality quality, const std::vector<int>& notes);
};

// The search over a fixed list with each material's normal forms made once, for a screen that
// searches the same list on every keystroke. Finds exactly what TeacherMaterialCatalog::search
// finds over the same list. Not changed after it is made; safe to search from any thread.
class TeacherMaterialSearchIndex {
public:
    explicit TeacherMaterialSearchIndex(std::vector<TeacherMaterial> materials);
    const std::vector<TeacherMaterial>& materials() const { return m_materials; }
    std::vector<TeacherMaterial> search(const QString& query, int limit) const;

    struct Entry {
        QString kind;
        QString title;        // the title's normal form
        QStringList texts;    // title, aliases and kind, each in normal form
        QStringList leadingRoots;
        std::vector<QString> words; // every word of the texts, sorted, once each
    };
    static Entry prepare(const TeacherMaterial& material);
    static std::vector<TeacherMaterial> run(const QString& query, const std::vector<TeacherMaterial>& materials,
                                            int limit, const std::function<const Entry&(std::size_t)>& entry);

private:
    std::vector<TeacherMaterial> m_materials;
    std::vector<Entry> m_entries;
};
