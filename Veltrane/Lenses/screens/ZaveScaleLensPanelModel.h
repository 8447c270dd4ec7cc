#pragma once

// The scale lens panel's view of the session: its own choices (tonic, collection, mode,
// family, arpeggio, instrument, position, octave, note rate, labels), everything the panel,
// its keyboard and its guitar position browser show, worked out afresh from those choices and
// the session's harmony, and the engine's scale preview that the keyboard and fretboard follow.
// Exploring never edits the session: hearing goes through ZaveSession::hearScale and
// hearChord, and every change of what would sound stops a running preview.

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Lenses/ZaveScaleGuitarPosition.h"
#include "Veltrane/Lenses/ZaveScaleModel.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct ZaveLessonMaterial;

class ZaveScaleLensPanelModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The collection the panel opens in: "Major", "Melodic minor" or "Harmonic minor".
    Q_PROPERTY(QString initialCollection READ initialCollection WRITE setInitialCollection NOTIFY changed)
    // A lesson material (ZaveLessonMaterial) the panel starts on; set before its first appearance.
    Q_PROPERTY(QVariant initialTarget READ initialTargetValue WRITE setInitialTargetValue NOTIFY changed)

    // The panel's choices.
    Q_PROPERTY(int root READ root NOTIFY changed)
    Q_PROPERTY(QString collection READ collection NOTIFY changed)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY changed)
    Q_PROPERTY(QString family READ family NOTIFY changed)
    Q_PROPERTY(QString arpeggio READ arpeggio NOTIFY changed)
    Q_PROPERTY(bool showsKeyboard READ showsKeyboard NOTIFY changed)
    Q_PROPERTY(int positionIndex READ positionIndex NOTIFY changed)
    Q_PROPERTY(int octave READ octave NOTIFY changed)
    Q_PROPERTY(double beatsPerNote READ beatsPerNote WRITE setBeatsPerNote NOTIFY changed)
    Q_PROPERTY(bool showsDegrees READ showsDegrees WRITE setShowsDegrees NOTIFY changed)

    // Texts of the header and the compact selectors.
    Q_PROPERTY(QString tonicTitle READ tonicTitle NOTIFY changed)
    Q_PROPERTY(QString scaleTitle READ scaleTitle NOTIFY changed)
    Q_PROPERTY(QString scaleLabel READ scaleLabel NOTIFY changed)
    Q_PROPERTY(QString familyLabel READ familyLabel NOTIFY changed)
    Q_PROPERTY(QString instrumentLabel READ instrumentLabel NOTIFY changed)
    Q_PROPERTY(QString bookmarkTitle READ bookmarkTitle NOTIFY changed)
    // What the lens shows, as a lesson material value for the teacher's bookmark.
    Q_PROPERTY(QVariant teacherTargetValue READ teacherTargetValue NOTIFY changed)
    // The guitar position shown, for the browser's own bookmark: its title (the scale label, the
    // pattern and its frets) and the lens's material at that position; empty without positions.
    Q_PROPERTY(QString positionBookmarkTitle READ positionBookmarkTitle NOTIFY changed)
    Q_PROPERTY(QVariant positionTargetValue READ positionTargetValue NOTIFY changed)
    // Menu options {id, title, isSelected}.
    Q_PROPERTY(QVariantList tonicOptions READ tonicOptions NOTIFY changed)
    Q_PROPERTY(QVariantList familyOptions READ familyOptions NOTIFY changed)
    // {id, title}: the church modes (or the two pentatonics), then each minor collection's modes.
    Q_PROPERTY(QVariantList modeOptions READ modeOptions NOTIFY changed)
    Q_PROPERTY(QVariantList melodicMinorOptions READ melodicMinorOptions CONSTANT)
    Q_PROPERTY(QVariantList harmonicMinorOptions READ harmonicMinorOptions CONSTANT)
    Q_PROPERTY(QVariantList arpeggioOptions READ arpeggioOptions CONSTANT)

    // Keyboard.
    Q_PROPERTY(QList<int> keyboardNotes READ keyboardNotes NOTIFY changed)
    Q_PROPERTY(QList<int> keyboardHearNotes READ keyboardHearNotes NOTIFY changed)
    Q_PROPERTY(QString octaveText READ octaveText NOTIFY changed)
    Q_PROPERTY(bool canLowerOctave READ canLowerOctave NOTIFY changed)
    Q_PROPERTY(bool canRaiseOctave READ canRaiseOctave NOTIFY changed)

    // Hearing and the preview the diagrams follow.
    Q_PROPERTY(bool canHear READ canHear NOTIFY changed)
    Q_PROPERTY(bool isScalePreview READ isScalePreview NOTIFY previewChanged)
    Q_PROPERTY(QVariant previewNote READ previewNote NOTIFY previewChanged)
    Q_PROPERTY(QString previewSpot READ previewSpot NOTIFY previewChanged)

    // Guitar position browser.
    Q_PROPERTY(int positionCount READ positionCount NOTIFY changed)
    Q_PROPERTY(int shownIndex READ shownIndex NOTIFY changed)
    Q_PROPERTY(QString patternLabel READ patternLabel NOTIFY changed)
    Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
    Q_PROPERTY(QVariantList positionOptions READ positionOptions NOTIFY changed)
    // The fret columns of the shown position, lowest first.
    Q_PROPERTY(QList<int> fretColumns READ fretColumns NOTIFY changed)
    // {string, fret, midi, label, root, name, id}: the shown position's dots.
    Q_PROPERTY(QVariantList dots READ dots NOTIFY changed)
    Q_PROPERTY(QList<int> guitarHearNotes READ guitarHearNotes NOTIFY changed)
    Q_PROPERTY(QStringList guitarHearSpots READ guitarHearSpots NOTIFY changed)

public:
    explicit ZaveScaleLensPanelModel(QObject* parent = nullptr);
    ~ZaveScaleLensPanelModel() override;

    // The panel's own state; initial values as a freshly shown panel has them.
    struct State {
        QString arpeggio;
        std::optional<int> arpeggioFingeringVersion = 2;
        int root = 0;
        ZaveScaleCollection collection = ZaveScaleCollection::major;
        ZaveScaleMode mode = ZaveScaleMode::ionian;
        ZaveScaleLensFamily family = ZaveScaleLensFamily::caged;
        bool showsKeyboard = false;
        int positionIndex = 0;
        int octave = 4;
        double keyboardBeatsPerNote = 1.0;
        bool showsDegrees = false;
        bool initialized = false;
        bool operator==(const State&) const = default;
    };
    const State& state() const { return m_state; }

    QString initialCollection() const;
    void setInitialCollection(const QString& raw);
    // Reproduces what a lesson material shows; takes effect before the first appearance.
    void setInitialTarget(const ZaveLessonMaterial& target);
    QVariant initialTargetValue() const { return m_initialTarget; }
    // Anything but a lesson material, or one handed over after the panel started, changes nothing.
    void setInitialTargetValue(const QVariant& value);

    int root() const { return m_state.root; }
    QString collection() const;
    int modeIndex() const;
    QString family() const;
    QString arpeggio() const { return m_state.arpeggio; }
    bool showsKeyboard() const { return m_state.showsKeyboard; }
    int positionIndex() const { return m_state.positionIndex; }
    int octave() const { return m_state.octave; }
    double beatsPerNote() const { return m_state.keyboardBeatsPerNote; }
    void setBeatsPerNote(double beats);
    bool showsDegrees() const { return m_state.showsDegrees; }
    void setShowsDegrees(bool degrees);

    QString tonicTitle() const;
    QString scaleTitle() const;
    QString scaleLabel() const;
    QString familyLabel() const;
    QString instrumentLabel() const;
    QString bookmarkTitle() const;
    QVariantList tonicOptions() const;
    QVariantList familyOptions() const;
    QVariantList modeOptions() const;
    QVariantList melodicMinorOptions() const;
    QVariantList harmonicMinorOptions() const;
    QVariantList arpeggioOptions() const;

    QList<int> keyboardNotes() const;
    QList<int> keyboardHearNotes() const;
    QString octaveText() const;
    bool canLowerOctave() const { return m_state.octave >= 3; }
    bool canRaiseOctave() const { return m_state.octave < 6; }

    bool canHear() const;
    bool isScalePreview() const;
    QVariant previewNote() const;
    QString previewSpot() const;

    int positionCount() const;
    int shownIndex() const;
    QString patternLabel() const;
    QString counterText() const;
    QVariantList positionOptions() const;
    QList<int> fretColumns() const;
    QVariantList dots() const;
    QList<int> guitarHearNotes() const;
    QStringList guitarHearSpots() const;

    // Derived values.
    ZaveHarmony harmony() const;
    std::vector<int> scalePcs() const;
    // The pitch classes the guitar browser explores; none for a major-collection scale.
    std::optional<std::vector<int>> exploredPcs() const;
    const std::vector<ZaveScaleGuitarPosition>& positions() const;
    ZaveLessonMaterial teacherTarget() const;
    QVariant teacherTargetValue() const;
    QString positionBookmarkTitle() const;
    QVariant positionTargetValue() const;
    // Names a MIDI note on the fretboard: the key's own spelling unless chromatic names apply.
    QString fretNoteName(int midi) const;

    // The panel came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void chooseRoot(int pitchClass);
    // A church mode of the major collection (a pentatonic keeps its family).
    Q_INVOKABLE void chooseMode(int modeIndex);
    // A mode of the melodic- or harmonic-minor collection.
    Q_INVOKABLE void chooseCollectionMode(const QString& collection, int modeIndex);
    Q_INVOKABLE void chooseArpeggio(const QString& raw);
    Q_INVOKABLE void useHarmony();
    Q_INVOKABLE void chooseFamily(const QString& raw);
    Q_INVOKABLE void chooseInstrument(bool keyboard);
    Q_INVOKABLE void lowerOctave();
    Q_INVOKABLE void raiseOctave();
    Q_INVOKABLE void choosePosition(int index);
    Q_INVOKABLE void previousPosition();
    Q_INVOKABLE void nextPosition();
    // The hear buttons: a running preview stops, otherwise the keyboard's or the shown
    // position's circuit plays.
    Q_INVOKABLE void hearKeyboard();
    Q_INVOKABLE void hearGuitar();
    // One fretboard dot, once, with the guitar voice.
    Q_INVOKABLE void playSpot(int string, int fret);

signals:
    void changed();
    void previewChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    // What the guitar browser's lists are built from; a change restarts it at its first position.
    struct BrowserInputs {
        std::optional<std::vector<int>> explored;
        int tonic = 0;
        int keyPc = 0;
        bool minor = false;
        ZaveScaleLensFamily family = ZaveScaleLensFamily::caged;
        bool operator==(const BrowserInputs&) const = default;
    };
    BrowserInputs browserInputs() const;
    // Applies a change of the panel's state, then the reactions the change calls for.
    void mutate(const std::function<void(State&)>& change);
    void copyHarmony(State& s) const;
    void stopPreview();
    void hear(const std::vector<int>& notes, const QStringList& spots, bool guitar);
    void coreMoved();
    const ZaveScaleGuitarPosition* shown() const;

    State m_state;
    ZaveScaleCollection m_initialCollection = ZaveScaleCollection::major;
    QVariant m_initialTarget;
    bool m_shown = false;
    std::optional<double> m_lastTempo;
    bool m_lastMicrophone = false;

    // What the panel shows, worked out once per change: every binding of the lens re-reads its
    // property when `changed` fires, so the getters hand out these instead of recomputing.
    struct Shown {
        std::optional<ZaveHarmony> harmony;
        std::optional<std::vector<int>> scale;
        std::optional<std::vector<QString>> scaleNames;
        std::optional<std::optional<std::vector<int>>> explored;
        bool positionsChecked = false;
        std::optional<QVariantList> dots;
        std::optional<QVariantList> positionOptions;
        std::optional<QList<int>> fretColumns;
        std::optional<QList<int>> guitarHearNotes;
        std::optional<QStringList> guitarHearSpots;
        std::optional<QList<int>> keyboardNotes;
        std::optional<QList<int>> keyboardHearNotes;
    };
    // Drops what was worked out; the next read works it out from the state again.
    void forget() const;
    Shown& cache() const;
    const ZaveHarmony& lensHarmony() const;
    const std::vector<int>& lensScale() const;
    const std::vector<QString>& lensScaleNames() const;
    mutable std::unique_ptr<Shown> m_shownCache;

    // The last position list and what it was built from: the generators are deterministic, so
    // the list is rebuilt only when its inputs change.
    struct PositionsKey {
        std::vector<int> pcs;
        BrowserInputs inputs;
        std::optional<int> fingeringVersion;
        bool operator==(const PositionsKey&) const = default;
    };
    mutable std::optional<PositionsKey> m_positionsKey;
    mutable std::vector<ZaveScaleGuitarPosition> m_positions;
};
