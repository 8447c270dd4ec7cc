#pragma once

// The chord lens's view of the session: the harmony's lens chord on the keyboard or on a
// guitar, ukulele or bass fretboard, with everything the lens shows derived afresh from the
// harmony on every read, and the three display flags that are the lens's own. Every chord
// change is one composition edit; auditions go through the session.

#include "Veltrane/Harmony/ZaveHarmony.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

struct ZaveHarmony;
struct ZaveLessonMaterial;

class ZaveLensModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool initialKeyboard READ initialKeyboard WRITE setInitialKeyboard NOTIFY inputsChanged)
    Q_PROPERTY(bool showsKeyboard READ showsKeyboard NOTIFY changed)
    Q_PROPERTY(bool showsPerformanceKeyboard READ showsPerformanceKeyboard NOTIFY changed)
    Q_PROPERTY(bool showsAllLocations READ showsAllLocations NOTIFY changed)
    Q_PROPERTY(bool isGuitar READ isGuitar NOTIFY changed)
    Q_PROPERTY(bool isFourString READ isFourString NOTIFY changed)
    Q_PROPERTY(QString instrument READ instrument NOTIFY changed)
    Q_PROPERTY(QString instrumentLabel READ instrumentLabel NOTIFY changed)

    // Chord choices.
    Q_PROPERTY(int lensRoot READ lensRoot NOTIFY changed)
    Q_PROPERTY(QString rootTitle READ rootTitle NOTIFY changed)
    Q_PROPERTY(QString qualityTitle READ qualityTitle NOTIFY changed)
    Q_PROPERTY(QVariantList rootOptions READ rootOptions CONSTANT)
    Q_PROPERTY(QVariantList qualityOptions READ qualityOptions CONSTANT)

    // What is shown.
    Q_PROPERTY(QList<int> displayedNotes READ displayedNotes NOTIFY changed)
    Q_PROPERTY(QString displayedLabel READ displayedLabel NOTIFY changed)
    // The lens chord as a lesson material (a ZaveLessonMaterial), for the teacher's bookmark.
    Q_PROPERTY(QVariant teacherTargetValue READ teacherTargetValue NOTIFY teacherTargetChanged)
    Q_PROPERTY(QString notesLine READ notesLine NOTIFY changed)
    Q_PROPERTY(QList<int> lensTones READ lensTones NOTIFY changed)
    // Tiles {name, degree}, one per lens tone.
    Q_PROPERTY(QVariantList toneTiles READ toneTiles NOTIFY changed)
    Q_PROPERTY(QList<int> tuning READ tuning NOTIFY changed)

    // Guitar grips.
    Q_PROPERTY(int gripCount READ gripCount NOTIFY changed)
    Q_PROPERTY(int selectedShapeIndex READ selectedShapeIndex NOTIFY changed)
    Q_PROPERTY(QString gripName READ gripName NOTIFY changed)
    Q_PROPERTY(QList<int> gripFrets READ gripFrets NOTIFY changed)
    Q_PROPERTY(QString gripFretLabel READ gripFretLabel NOTIFY changed)
    Q_PROPERTY(QString gripPosition READ gripPosition NOTIFY changed)
    Q_PROPERTY(QString gripOmissions READ gripOmissions NOTIFY changed)
    Q_PROPERTY(QVariantList gripOptions READ gripOptions NOTIFY changed)

    // Ukulele and bass fingerings: one fret per string, −1 muted.
    Q_PROPERTY(bool hasFingering READ hasFingering NOTIFY changed)
    Q_PROPERTY(QList<int> fingeringFrets READ fingeringFrets NOTIFY changed)
    Q_PROPERTY(QString fingeringOmissions READ fingeringOmissions NOTIFY changed)

    // The keyboard-voicing or four-string stepper.
    Q_PROPERTY(int navigationIndex READ navigationIndex NOTIFY changed)
    Q_PROPERTY(int navigationCount READ navigationCount NOTIFY changed)
    Q_PROPERTY(QString navigationText READ navigationText NOTIFY changed)
    Q_PROPERTY(int bassValue READ bassValue NOTIFY changed)

    // Audition.
    Q_PROPERTY(QString hearTitle READ hearTitle NOTIFY changed)
    Q_PROPERTY(bool isAuditioning READ isAuditioning NOTIFY changed)
    Q_PROPERTY(QString previewSource READ previewSource NOTIFY changed)

public:
    explicit ZaveLensModel(QObject* parent = nullptr);

    bool initialKeyboard() const { return m_initialKeyboard; }
    void setInitialKeyboard(bool keyboard);
    bool showsKeyboard() const { return m_showsKeyboard; }
    bool showsPerformanceKeyboard() const { return m_showsPerformanceKeyboard; }
    bool showsAllLocations() const { return m_showsAllLocations; }
    bool isGuitar() const;
    bool isFourString() const;
    QString instrument() const;
    QString instrumentLabel() const;

    int lensRoot() const;
    QString rootTitle() const;
    QString qualityTitle() const;
    QVariantList rootOptions() const;
    QVariantList qualityOptions() const;

    QList<int> displayedNotes() const;
    QString displayedLabel() const;
    // The harmony (which carries the lens), keyboard or fretboard, and tempo as a "chord" material.
    ZaveLessonMaterial teacherTarget() const;
    QVariant teacherTargetValue() const;
    QString notesLine() const;
    QList<int> lensTones() const;
    QVariantList toneTiles() const;
    QList<int> tuning() const;

    int gripCount() const;
    int selectedShapeIndex() const;
    QString gripName() const;
    QList<int> gripFrets() const;
    QString gripFretLabel() const;
    QString gripPosition() const;
    QString gripOmissions() const;
    QVariantList gripOptions() const;

    bool hasFingering() const;
    QList<int> fingeringFrets() const;
    QString fingeringOmissions() const;

    int navigationIndex() const;
    int navigationCount() const;
    QString navigationText() const;
    int bassValue() const;

    QString hearTitle() const;
    bool isAuditioning() const;
    QString previewSource() const;

    // The lens came on screen / left it.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void chooseRoot(const QString& id);
    Q_INVOKABLE void chooseQuality(const QString& id);
    // "guitar", "ukulele" or "bass".
    Q_INVOKABLE void chooseInstrument(const QString& name);
    Q_INVOKABLE void selectKeyboard();
    Q_INVOKABLE void setShowsAllLocations(bool shows);
    Q_INVOKABLE void togglePerformanceKeyboard();
    Q_INVOKABLE void chooseShape(int index);
    Q_INVOKABLE void previousShape();
    Q_INVOKABLE void nextShape();
    Q_INVOKABLE void previousVoicing();
    Q_INVOKABLE void nextVoicing();
    // −1: the voicing's own bass.
    Q_INVOKABLE void setBass(int pitchClass);
    Q_INVOKABLE void hear();
    Q_INVOKABLE void stopPreview();

signals:
    void inputsChanged();
    void changed();
    void teacherTargetChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    const ZaveHarmony* harmony() const;
    std::vector<int> displayed() const;
    // Stops the preview, then edits the harmony through the session.
    void lensEdit(const std::function<void(ZaveHarmony&)>& edit);
    void edit(const std::function<void(ZaveHarmony&)>& edit);
    void setNavigationIndex(int index);
    void compositionMoved();
    // The chord the Harmony page's selection points the lens at.
    struct Selection {
        ZaveChord lens;
        std::optional<ZaveLensContext> context;
        std::optional<int> bass;
        bool operator==(const Selection&) const = default;
    };
    Selection selectedChord() const;
    std::optional<Selection> m_lastSelection;

    bool m_initialKeyboard = false;
    bool m_showsKeyboard = false;
    bool m_showsPerformanceKeyboard = false;
    bool m_showsAllLocations = false;
    bool m_shown = false;
    std::vector<int> m_lastLensNotes;
    std::vector<int> m_lastDisplayed;
};
