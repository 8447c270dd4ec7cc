#pragma once

// The progression editor's view of the session: the chord cells, the chord being edited with
// its voicing, the in-key and any-chord choices with the chord tried in the loop, the colour
// chords, the whole-progression style with its undo, and the sound and feel. Everything shown
// is derived from the session's published state on each change; the editor's own choices
// (mode, browsed level, any-chord root and quality, whole style, open popover) live here and
// are never saved. Every change goes through a session operation.

#include "Veltrane/Harmony/ZaveHarmonyTypes.h"
#include "Veltrane/Style/KeyedListModel.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

struct ZaveHarmony;
struct ZaveProgressionStep;

class ZaveProgressionEditorModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT

    // Chord cells keyed by step id: {key, label, barLabel, selected, playing, accessibleName,
    // accessibleValue}. A cell that stays keeps its view (and its focus) across changes.
    Q_PROPERTY(KeyedListModel* cells READ cells CONSTANT)
    Q_PROPERTY(int stepCount READ stepCount NOTIFY changed)
    Q_PROPERTY(int selectedStep READ selectedStep NOTIFY changed)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    Q_PROPERTY(QString editingText READ editingText NOTIFY changed)
    Q_PROPERTY(QString borrowedNotice READ borrowedNotice NOTIFY changed)
    Q_PROPERTY(bool transportRunning READ transportRunning NOTIFY changed)

    // Chord popover (editingChordIndex; -1 when none is open).
    Q_PROPERTY(int editingChordIndex READ editingChordIndex NOTIFY changed)
    Q_PROPERTY(QString popoverTitle READ popoverTitle NOTIFY changed)
    Q_PROPERTY(int rootIndex READ rootIndex NOTIFY changed)

    // Voicing of the selected step.
    Q_PROPERTY(int spacingIndex READ spacingIndex NOTIFY changed)
    Q_PROPERTY(int inversion READ inversion NOTIFY changed)
    Q_PROPERTY(int inversionMax READ inversionMax NOTIFY changed)
    Q_PROPERTY(int lengthIndex READ lengthIndex NOTIFY changed)
    Q_PROPERTY(int bassChoice READ bassChoice NOTIFY changed)

    // Suggestions and the tried chord.
    Q_PROPERTY(bool anyChord READ anyChord WRITE setAnyChord NOTIFY changed)
    Q_PROPERTY(int anyRoot READ anyRoot WRITE setAnyRoot NOTIFY changed)
    Q_PROPERTY(int quality READ quality WRITE setQuality NOTIFY changed)
    Q_PROPERTY(int browseLevel READ browseLevel WRITE setBrowseLevel NOTIFY changed)
    Q_PROPERTY(int browseFamily READ browseFamily WRITE setBrowseFamily NOTIFY changed)
    Q_PROPERTY(QStringList inKeyLabels READ inKeyLabels NOTIFY changed)
    Q_PROPERTY(QString proposedLabel READ proposedLabel NOTIFY changed)
    Q_PROPERTY(QString tryTitle READ tryTitle NOTIFY changed)
    Q_PROPERTY(bool tryEnabled READ tryEnabled NOTIFY changed)
    Q_PROPERTY(bool showsTryHint READ showsTryHint NOTIFY changed)
    Q_PROPERTY(bool trialVisible READ trialVisible NOTIFY changed)
    Q_PROPERTY(QString trialText READ trialText NOTIFY changed)

    // Colour chords: {label, origin, detail}.
    Q_PROPERTY(QString colorCategory READ colorCategory WRITE setColorCategory NOTIFY changed)
    Q_PROPERTY(QVariantList colorSuggestions READ colorSuggestions NOTIFY changed)

    // Whole-progression style.
    Q_PROPERTY(int wholeLevel READ wholeLevel WRITE setWholeLevel NOTIFY changed)
    Q_PROPERTY(int wholeFamily READ wholeFamily WRITE setWholeFamily NOTIFY changed)
    Q_PROPERTY(QStringList wholePreview READ wholePreview NOTIFY changed)
    Q_PROPERTY(QString wholePreviewText READ wholePreviewText NOTIFY changed)
    Q_PROPERTY(bool undoVisible READ undoVisible NOTIFY changed)

    // Sound and feel.
    Q_PROPERTY(int soundIndex READ soundIndex NOTIFY changed)
    Q_PROPERTY(int pluckIndex READ pluckIndex NOTIFY changed)
    Q_PROPERTY(double feelMilliseconds READ feelMilliseconds NOTIFY changed)
    Q_PROPERTY(QString timingFeelLabel READ timingFeelLabel NOTIFY changed)

    // Choice titles, in the order offered.
    Q_PROPERTY(QStringList noteNames READ noteNames CONSTANT)
    Q_PROPERTY(QStringList qualityTitles READ qualityTitles CONSTANT)
    Q_PROPERTY(QStringList lengthTitles READ lengthTitles CONSTANT)
    Q_PROPERTY(QStringList bassTitles READ bassTitles CONSTANT)
    Q_PROPERTY(QStringList spacingTitles READ spacingTitles CONSTANT)
    Q_PROPERTY(QStringList levelTitles READ levelTitles CONSTANT)
    Q_PROPERTY(QStringList familyTitles READ familyTitles CONSTANT)
    Q_PROPERTY(QStringList soundTitles READ soundTitles CONSTANT)
    Q_PROPERTY(QStringList pluckTitles READ pluckTitles CONSTANT)
    Q_PROPERTY(QStringList colorCategories READ colorCategories CONSTANT)

public:
    explicit ZaveProgressionEditorModel(QObject* parent = nullptr);

    static QString barLabel(double bars);
    static QString timingFeelLabel(std::optional<double> milliseconds);
    // The first quality whose pitch classes on `root` are the chord's, else major.
    static ZaveProgressionQuality matchingQuality(int root, const std::vector<int>& pcs);

    KeyedListModel* cells() const { return m_cells; }
    int stepCount() const;
    int selectedStep() const;
    bool canAdd() const { return stepCount() < 32; }
    bool canRemove() const { return stepCount() >= 2; }
    QString editingText() const;
    QString borrowedNotice() const;
    bool transportRunning() const;

    int editingChordIndex() const { return m_editingChordIndex; }
    QString popoverTitle() const;
    int rootIndex() const;

    int spacingIndex() const;
    int inversion() const;
    int inversionMax() const;
    int lengthIndex() const;
    int bassChoice() const;

    bool anyChord() const { return m_anyChord; }
    void setAnyChord(bool any);
    int anyRoot() const { return m_anyRoot; }
    void setAnyRoot(int root);
    int quality() const { return int(m_quality); }
    void setQuality(int quality);
    int browseLevel() const { return int(m_browseLevel); }
    void setBrowseLevel(int level);
    int browseFamily() const { return int(m_browseFamily); }
    void setBrowseFamily(int family);
    QStringList inKeyLabels() const;
    QString proposedLabel() const;
    QString tryTitle() const;
    bool tryEnabled() const;
    bool showsTryHint() const;
    bool trialVisible() const;
    QString trialText() const;

    QString colorCategory() const { return m_colorCategory; }
    void setColorCategory(const QString& category);
    QVariantList colorSuggestions() const;

    int wholeLevel() const { return int(m_wholeLevel); }
    void setWholeLevel(int level);
    int wholeFamily() const { return int(m_wholeFamily); }
    void setWholeFamily(int family);
    QStringList wholePreview() const;
    QString wholePreviewText() const;
    bool undoVisible() const;

    int soundIndex() const;
    int pluckIndex() const;
    double feelMilliseconds() const;
    QString timingFeelLabel() const;

    static QStringList noteNames();
    static QStringList qualityTitles();
    static QStringList lengthTitles();
    static QStringList bassTitles();
    static QStringList spacingTitles() { return {QStringLiteral("Close"), QStringLiteral("Open")}; }
    static QStringList levelTitles() { return {QStringLiteral("Triads"), QStringLiteral("7ths"), QStringLiteral("Colors")}; }
    static QStringList familyTitles();
    static QStringList soundTitles();
    static QStringList pluckTitles() { return {QStringLiteral("Together"), QStringLiteral("Strum")}; }
    static QStringList colorCategories();

    // The chord sequence.
    Q_INVOKABLE void addChord();
    Q_INVOKABLE void rotateChords();
    Q_INVOKABLE void removeSelectedChord();
    // A tap on a chord cell: selects it and opens its popover.
    Q_INVOKABLE void tapCell(int index);
    Q_INVOKABLE void closePopover();
    // A tap on a cell of an editing panel's chord strip: selects it only.
    Q_INVOKABLE void selectStep(int index);

    // The popover's root and quality (they make a chosen chord of the step).
    Q_INVOKABLE void chooseRoot(int root);
    Q_INVOKABLE void chooseQuality(int quality);
    // The voicing of the selected step.
    Q_INVOKABLE void chooseSpacing(int index);
    Q_INVOKABLE void chooseInversion(int value);
    Q_INVOKABLE void chooseLength(int index);
    // 0: follow the inversion; 1 … 12: pitch class 0 … 11 in the bass.
    Q_INVOKABLE void chooseBass(int choice);

    // Suggestions and the tried chord.
    Q_INVOKABLE void chooseInKey(int degree);
    Q_INVOKABLE void tryOrHear();
    Q_INVOKABLE void useChord();
    Q_INVOKABLE void keepTrial();
    Q_INVOKABLE void revertTrial();

    // Colour chords at the selected step.
    Q_INVOKABLE void hearColor(int index);
    Q_INVOKABLE void useColor(int index);

    // Whole-progression style.
    Q_INVOKABLE void applyStyle();
    Q_INVOKABLE void undoStyle();

    // Sound and feel.
    Q_INVOKABLE void chooseSound(int index);
    Q_INVOKABLE void choosePluck(int index);
    Q_INVOKABLE void setFeel(double milliseconds);
    // The editing panels' Play/Stop.
    Q_INVOKABLE void togglePlay();

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;

private:
    const ZaveHarmony* harmony() const;
    std::optional<ZaveProgressionStep> selected() const;
    std::optional<ZaveProgressionStep> proposed() const;
    bool canTry() const;
    // Brings anyRoot and quality in line with the selected step.
    void syncSelection();
    void sessionChanged();
    // What the engine plays changed: the playing marks, and the rest only when the transport
    // started or stopped.
    void engineChanged();
    void refreshCells();
    // Writes a changed copy of the selected step.
    void writeSelected(const std::function<void(ZaveProgressionStep&)>& change);

    bool m_anyChord = false;
    int m_anyRoot = 0;
    ZaveProgressionQuality m_quality = ZaveProgressionQuality::major;
    ZaveChordLevel m_browseLevel = ZaveChordLevel::triad;
    ZaveOpenFamily m_browseFamily = ZaveOpenFamily::spacious;
    ZaveChordLevel m_wholeLevel = ZaveChordLevel::seventh;
    ZaveOpenFamily m_wholeFamily = ZaveOpenFamily::spacious;
    QString m_colorCategory = QStringLiteral("Borrow");
    int m_editingChordIndex = -1;
    QUuid m_syncedStepID;
    bool m_shownRunning = false;
    KeyedListModel* m_cells;
};
