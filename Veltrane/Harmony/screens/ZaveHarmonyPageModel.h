#pragma once

// The Harmony page's view of the session: the key and palette, the mode, the harmony tools,
// the drone choices, pads and preview, the chord layer. Everything shown is derived from the
// session's published harmony on each change; every change is one session operation. The
// page's own state (open sections, sheets) lives in its QML.

#include "Veltrane/Session/SessionViewModel.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

struct ZaveHarmony;

class ZaveHarmonyPageModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(int keyPc READ keyPc NOTIFY changed)
    Q_PROPERTY(QString keyName READ keyName NOTIFY changed)
    Q_PROPERTY(QString palette READ palette NOTIFY changed)
    Q_PROPERTY(QString paletteTitle READ paletteTitle NOTIFY changed)
    Q_PROPERTY(QVariantList keyOptions READ keyOptions CONSTANT)
    Q_PROPERTY(QVariantList paletteOptions READ paletteOptions CONSTANT)
    Q_PROPERTY(QVariantList toolOptions READ toolOptions NOTIFY changed)
    // The user default "practice-deeper-theory": mode names on the drone pads.
    Q_PROPERTY(bool showsTheory READ showsTheory NOTIFY changed)
    // The user default "practice.teacherEnabled".
    Q_PROPERTY(bool teacherMode READ teacherMode NOTIFY changed)

    // Drone choices.
    Q_PROPERTY(bool singleNote READ singleNote NOTIFY changed)
    Q_PROPERTY(int chordLevel READ chordLevel NOTIFY changed)
    Q_PROPERTY(int openFamily READ openFamily NOTIFY changed)
    Q_PROPERTY(QString chordLayerText READ chordLayerText NOTIFY changed)
    Q_PROPERTY(QString chordLayerValue READ chordLayerValue NOTIFY changed)
    // Eight pads: {top, main, mode, selected, accessibleName}.
    Q_PROPERTY(QVariantList pads READ pads NOTIFY changed)
    Q_PROPERTY(QString droneName READ droneName NOTIFY changed)
    Q_PROPERTY(int inversion READ inversion NOTIFY changed)
    Q_PROPERTY(int inversionMax READ inversionMax NOTIFY changed)
    Q_PROPERTY(int droneBass READ droneBass NOTIFY changed)

    // Progression summary, presets and the playback score.
    Q_PROPERTY(QString summaryHeading READ summaryHeading NOTIFY changed)
    Q_PROPERTY(QStringList presetTitles READ presetTitles CONSTANT)
    Q_PROPERTY(QStringList scoreLabels READ scoreLabels NOTIFY changed)
    Q_PROPERTY(QString scoreAccessibleName READ scoreAccessibleName NOTIFY changed)
    // The step sounding now (-1 while the transport is stopped or none is reported).
    Q_PROPERTY(int soundingStep READ soundingStep NOTIFY soundingStepChanged)
    Q_PROPERTY(QString scoreAccessibleValue READ scoreAccessibleValue NOTIFY soundingStepChanged)

    // The editor jump the session holds ("" when none), its target's raw name, and whether the
    // Harmony destination is showing.
    Q_PROPERTY(QString jumpID READ jumpID NOTIFY changed)
    Q_PROPERTY(QString jumpTarget READ jumpTarget NOTIFY changed)
    Q_PROPERTY(bool atHarmony READ atHarmony NOTIFY changed)

public:
    explicit ZaveHarmonyPageModel(QObject* parent = nullptr);

    static constexpr const char* theoryKey = "practice-deeper-theory";
    static constexpr const char* teacherKey = "practice.teacherEnabled";

    QString view() const;
    int keyPc() const;
    QString keyName() const;
    QString palette() const;
    QString paletteTitle() const;
    static QVariantList keyOptions();
    static QVariantList paletteOptions();
    QVariantList toolOptions() const;
    bool showsTheory() const;
    bool teacherMode() const;

    bool singleNote() const;
    int chordLevel() const;
    int openFamily() const;
    QString chordLayerText() const;
    QString chordLayerValue() const;
    QVariantList pads() const;
    QString padAccessibleName(int index) const;
    QString droneName() const;
    int inversion() const;
    int inversionMax() const;
    int droneBass() const;
    QString summaryHeading() const;
    static QStringList presetTitles();
    QStringList scoreLabels() const;
    QString scoreAccessibleName() const;
    int soundingStep() const { return m_soundingStep; }
    QString scoreAccessibleValue() const;
    QString jumpID() const;
    QString jumpTarget() const;
    bool atHarmony() const;

    // The key and palette menus; an id that names no choice is ignored.
    Q_INVOKABLE void chooseKey(const QString& id);
    Q_INVOKABLE void choosePalette(const QString& id);
    // A mode button: pins the progression's chords, then shows the mode.
    Q_INVOKABLE void chooseMode(const QString& mode);
    // An item of the "More harmony tools" menu.
    Q_INVOKABLE void chooseTool(const QString& id);

    Q_INVOKABLE void chooseSingleNote(bool single);
    Q_INVOKABLE void chooseLevel(int level);
    Q_INVOKABLE void chooseFamily(int family);
    Q_INVOKABLE void tapPad(int index);
    Q_INVOKABLE void hearDrone();
    Q_INVOKABLE void chooseInversion(int inversion);
    // A negative pitch class clears the drone's own bass.
    Q_INVOKABLE void chooseDroneBass(int pitchClass);
    // Replaces the progression with a preset (in the order of presetTitles) in the current key.
    Q_INVOKABLE void choosePreset(int index);

signals:
    void changed();
    void soundingStepChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    const ZaveHarmony* harmony() const;
    bool tonicRaised() const;
    void followEngine();

    int m_soundingStep = -1;
    // The user default, read once: every pad asks it while the page is being made.
    bool m_showsTheory = false;
};
