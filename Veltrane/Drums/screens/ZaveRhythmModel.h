#pragma once

// The rhythm screen's view of the session outside the step grid: the toolbar and measure
// chooser, the backing row, the kit selector's name, the sound-and-feel panel, the groove
// and grid settings, and the count guide setting; every action a session operation.

#include "Veltrane/Drums/screens/DrumRowsModel.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct ZaveGroove;
struct ZaveLessonMaterial;

class ZaveRhythmModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Toolbar and measures.
    Q_PROPERTY(int measureCount READ measureCount NOTIFY changed)
    Q_PROPERTY(int selectedMeasureNumber READ selectedMeasureNumber NOTIFY changed)
    Q_PROPERTY(QString soundingMeasureLabel READ soundingMeasureLabel NOTIFY changed)
    Q_PROPERTY(int meterNumerator READ meterNumerator NOTIFY changed)
    Q_PROPERTY(int meterDenominator READ meterDenominator NOTIFY changed)
    // "3+3+2"; empty without a selected measure.
    Q_PROPERTY(QString grouping READ grouping NOTIFY changed)
    // Cells of the selected measure's grid (0 without one).
    Q_PROPERTY(int cellCount READ cellCount NOTIFY changed)
    Q_PROPERTY(bool clickEnabled READ clickEnabled NOTIFY changed)
    Q_PROPERTY(bool followsPlayback READ followsPlayback NOTIFY changed)
    Q_PROPERTY(bool hasSelectedMeasure READ hasSelectedMeasure NOTIFY changed)
    // Rows {measureID, number, label, active, playing}, in timeline order.
    Q_PROPERTY(DrumRowsModel* measures READ measures CONSTANT)
    // The count guide, the user default "practice-count-guide" (default on).
    Q_PROPERTY(bool showsCountGuide READ showsCountGuide WRITE setShowsCountGuide NOTIFY showsCountGuideChanged)
    // Teacher mode, the user default "practice.teacherEnabled".
    Q_PROPERTY(bool teacherMode READ teacherMode NOTIFY changed)
    // The groove lesson: the lesson target of the current groove (a lesson material value;
    // nothing when the timeline is no single-meter groove), its material title and length.
    Q_PROPERTY(QVariant teacherGrooveTarget READ teacherGrooveTargetValue NOTIFY changed)
    Q_PROPERTY(QString teacherGrooveTitle READ teacherGrooveTitle NOTIFY changed)
    Q_PROPERTY(int teacherGrooveMeasures READ teacherGrooveMeasures NOTIFY changed)
    // Backing row.
    Q_PROPERTY(bool hasBacking READ hasBacking NOTIFY changed)
    Q_PROPERTY(QString playbackSourceLabel READ playbackSourceLabel NOTIFY changed)
    // Kit selector.
    Q_PROPERTY(QString activeKitName READ activeKitName NOTIFY changed)
    Q_PROPERTY(bool isPreparingKit READ isPreparingKit NOTIFY changed)
    // Sound and feel.
    Q_PROPERTY(QString styleID READ styleID NOTIFY changed)
    Q_PROPERTY(QString styleName READ styleName NOTIFY changed)
    Q_PROPERTY(QVariantList styles READ styles CONSTANT)
    Q_PROPERTY(double detail READ detail NOTIFY changed)
    Q_PROPERTY(QString detailWord READ detailWord NOTIFY changed)
    Q_PROPERTY(int variation READ variation NOTIFY changed)
    Q_PROPERTY(double swing READ swing NOTIFY changed)
    Q_PROPERTY(QStringList measureIDs READ measureIDs NOTIFY changed)
    Q_PROPERTY(QString selectedMeasureID READ selectedMeasureID NOTIFY changed)
    // Groove settings.
    Q_PROPERTY(QString grooveTitle READ grooveTitle NOTIFY changed)
    Q_PROPERTY(QString grooveNote READ grooveNote NOTIFY changed)
    Q_PROPERTY(int unsupportedHits READ unsupportedHits NOTIFY changed)
    Q_PROPERTY(QStringList meterChoices READ meterChoices CONSTANT)
    Q_PROPERTY(QString rhythmPane READ rhythmPane NOTIFY changed)
    // The last editor jump: its id (empty without one) and target ("drums", "click", ...).
    Q_PROPERTY(QString jumpID READ jumpID NOTIFY jumpChanged)
    Q_PROPERTY(QString jumpTarget READ jumpTarget NOTIFY jumpChanged)

public:
    explicit ZaveRhythmModel(QObject* parent = nullptr);

    static constexpr const char* countGuideKey = "practice-count-guide";
    static constexpr const char* teacherKey = "practice.teacherEnabled";

    int measureCount() const;
    int selectedMeasureNumber() const;
    QString soundingMeasureLabel() const;
    int meterNumerator() const;
    int meterDenominator() const;
    QString grouping() const;
    int cellCount() const;
    bool clickEnabled() const;
    bool followsPlayback() const;
    bool hasSelectedMeasure() const;
    DrumRowsModel* measures() const { return m_measures; }
    bool showsCountGuide() const;
    void setShowsCountGuide(bool shows);
    bool teacherMode() const;
    // The session's groove, else the timeline as a groove with an identity from its content;
    // at the transport tempo either way.
    std::optional<ZaveGroove> teacherLessonGroove() const;
    std::optional<ZaveLessonMaterial> teacherGrooveTarget() const;
    QVariant teacherGrooveTargetValue() const;
    QString teacherGrooveTitle() const;
    int teacherGrooveMeasures() const;
    bool hasBacking() const;
    QString playbackSourceLabel() const;
    QString activeKitName() const;
    bool isPreparingKit() const;
    QString styleID() const;
    QString styleName() const;
    QVariantList styles() const;
    double detail() const;
    QString detailWord() const;
    int variation() const;
    double swing() const;
    QStringList measureIDs() const;
    QString selectedMeasureID() const;
    QString grooveTitle() const;
    QString grooveNote() const;
    int unsupportedHits() const;
    QStringList meterChoices() const;
    QString rhythmPane() const;
    QString jumpID() const;
    QString jumpTarget() const;

    // The word for a groove detail level; none reads "Pocket".
    static QString detailWord(std::optional<double> detail);

    Q_INVOKABLE void addMeasure();
    Q_INVOKABLE void removeLastMeasure();
    // "Save current and start empty": a new groove in the selected measure's meter.
    Q_INVOKABLE void startNewPattern();
    Q_INVOKABLE void newGroove(int meterChoice);
    Q_INVOKABLE void toggleClick();
    Q_INVOKABLE void toggleFollow();
    Q_INVOKABLE void followPlayback();
    Q_INVOKABLE void selectMeasure(const QString& measureID);
    Q_INVOKABLE void useDrumGrid();
    Q_INVOKABLE void setSwing(double percent);
    Q_INVOKABLE void setSubdivisions(int count);
    // Gives the beat of the selected step `count` cells; nothing without one.
    Q_INVOKABLE void setSelectedBeatSubdivisions(int count);
    Q_INVOKABLE void setGrooveTitle(const QString& title);
    Q_INVOKABLE void setGrooveNote(const QString& note);
    // Style, detail and variation over the measures given (ids).
    Q_INVOKABLE void chooseStyle(const QString& styleID, const QStringList& targets);
    Q_INVOKABLE void setDetail(double detail, const QStringList& targets);
    Q_INVOKABLE void generateVariation(const QStringList& targets);
    Q_INVOKABLE void saveSetup(const QString& title);
    Q_INVOKABLE void setRhythmPane(const QString& pane);
    // Writes the groove as a file; emits exported with its URL, or an empty one on failure.
    Q_INVOKABLE void exportGroove();
    // Writes a copy of the finished export where the user chose; false (with the session's
    // message set) when it could not be written.
    Q_INVOKABLE bool saveExport(const QUrl& exported, const QUrl& destination);

signals:
    void changed();
    void showsCountGuideChanged();
    void exported(const QUrl& file);
    // The groove or the tempo changed: a prepared export is stale.
    void grooveOrTempoChanged();
    void jumpChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();

    DrumRowsModel* m_measures;
    QVariant m_lastGroove;
    double m_lastTempo = 0;
};
