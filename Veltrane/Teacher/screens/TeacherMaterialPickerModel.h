#pragma once

// The picker of one more material for a finished lesson: what the practice tools hold now
// (the harmony progression, the drum groove, the strum pattern, the saved grooves and strums)
// and a search of the built-in catalogue with those rhythm materials. The catalogue is
// prepared and searched away from the GUI thread; a search runs 180 ms after the last change
// of the text, and a result for an older text is dropped. A choice leaves only by `selected`.

#include "Veltrane/Session/SessionViewModel.h"
#include "Veltrane/Teacher/TeacherMaterial.h"

#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

struct ZaveLessonMaterial;
class TeacherMaterialSearchIndex;

class TeacherMaterialPickerModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(bool showsFixed READ showsFixed NOTIFY searchChanged)
    Q_PROPERTY(QStringList savedGrooves READ savedGrooves NOTIFY listsChanged)
    Q_PROPERTY(QStringList savedStrums READ savedStrums NOTIFY listsChanged)
    // {id, title} per search result, in order.
    Q_PROPERTY(QVariantList matches READ matches NOTIFY matchesChanged)
    Q_PROPERTY(bool catalogueReady READ catalogueReady NOTIFY listsChanged)
    Q_PROPERTY(QString materialError READ materialError NOTIFY materialErrorChanged)

public:
    explicit TeacherMaterialPickerModel(QObject* parent = nullptr);
    ~TeacherMaterialPickerModel() override;

    QString search() const { return m_search; }
    void setSearch(const QString& text);
    bool showsFixed() const { return m_search.trimmed().isEmpty(); }
    QStringList savedGrooves() const;
    QStringList savedStrums() const;
    QVariantList matches() const;
    bool catalogueReady() const { return !m_catalogue.empty(); }
    QString materialError() const { return m_materialError.value_or(QString()); }
    const std::vector<TeacherMaterial>& matchList() const { return m_matches; }
    const std::vector<TeacherMaterial>& rhythmCatalogue() const { return m_rhythm; }

    // The catalogue as the picker searches it: one material per title (the highest revision,
    // an absent one counting as 1, the earliest on a tie), sorted by title code point order.
    static std::vector<TeacherMaterial> prepareCatalogue(const std::vector<TeacherMaterial>& all);

    // Prepares the lists once per presentation, then searches.
    Q_INVOKABLE void prepare();
    Q_INVOKABLE void chooseCurrentProgression();
    Q_INVOKABLE void chooseCurrentGroove();
    Q_INVOKABLE void chooseCurrentStrum();
    Q_INVOKABLE void chooseSavedGroove(int index);
    Q_INVOKABLE void chooseSavedStrum(int index);
    Q_INVOKABLE void chooseMatch(int index);

signals:
    void searchChanged();
    void listsChanged();
    void matchesChanged();
    void materialErrorChanged();
    // The chosen material, as a material value.
    void selected(const QVariant& material);

private:
    void choose(const QString& title, const ZaveLessonMaterial& target);
    void setMaterialError(const QString& text);
    void updateMatches();
    void runSearch();
    double tempo() const;

    QString m_search;
    std::vector<TeacherMaterial> m_catalogue;
    std::vector<TeacherMaterial> m_rhythm;
    // The catalogue followed by the rhythm materials, prepared once for searching.
    std::shared_ptr<const TeacherMaterialSearchIndex> m_index;
    std::vector<TeacherMaterial> m_matches;
    std::optional<QString> m_materialError;
    bool m_prepared = false;
    QTimer m_wait;
    quint64 m_request = 0;
    QString m_pending;
};
