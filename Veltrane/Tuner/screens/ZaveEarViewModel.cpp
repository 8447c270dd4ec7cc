/*
 * Presents the exercise stored in the session's harmony and sends the person's actions to the
 * session. Each getter looks the exercise up again, and compositionChanged is passed on as
 * exerciseChanged, so the texts follow the session without a copy here. Whether an answer is saved
 * decides between the two states: it selects the instructions, fills the feedback and blocks
 * further choices.
 */
#include "Veltrane/Tuner/screens/ZaveEarViewModel.h"

#include "Veltrane/Session/ZaveSession.h"

ZaveEarViewModel::ZaveEarViewModel(QObject* parent) : SessionViewModel(parent) {}

// The position is the interval in semitones, 0 to 12. choose() accepts the same range, and
// feedback() looks up both the answer and the interval here, so the order and the count must stay.
const QStringList& ZaveEarViewModel::intervalNames() {
    static const QStringList names = {
        QStringLiteral("Unison"),      QStringLiteral("Minor 2nd"), QStringLiteral("Major 2nd"),
        QStringLiteral("Minor 3rd"),   QStringLiteral("Major 3rd"), QStringLiteral("Perfect 4th"),
        QStringLiteral("Tritone"),     QStringLiteral("Perfect 5th"), QStringLiteral("Minor 6th"),
        QStringLiteral("Major 6th"),   QStringLiteral("Minor 7th"), QStringLiteral("Major 7th"),
        QStringLiteral("Octave")};
    return names;
}

void ZaveEarViewModel::follow(ZaveSession* session) {
    if (session)
        connect(session, &ZaveSession::compositionChanged, this, &ZaveEarViewModel::exerciseChanged);
    emit exerciseChanged();
}

namespace eartraining {

// The result points into the session's composition: use it at once and fetch it again after a
// change.
const ZaveEarPractice* exercise(ZaveSession* session) {
    return session ? &session->composition().harmony.ear : nullptr;
}

QString name(int index) {
    // An index outside the list gives an empty text instead of an invalid access.
    return index >= 0 && index < ZaveEarViewModel::intervalNames().size() ? ZaveEarViewModel::intervalNames()[index]
                                                                           : QString();
}

} // namespace eartraining

bool ZaveEarViewModel::answered() const {
    const auto* ear = eartraining::exercise(session());
    return ear && ear->answer.has_value();
}

int ZaveEarViewModel::answer() const {
    const auto* ear = eartraining::exercise(session());
    // -1 stands for no answer because 0 is a real one, the unison.
    return ear && ear->answer ? *ear->answer : -1;
}

QString ZaveEarViewModel::instructions() const {
    return answered() ? QStringLiteral("Answer saved. Click Next pair to guess again.")
                      : QStringLiteral("Hear the pair, then click your answer below.");
}

QString ZaveEarViewModel::feedback() const {
    const auto* ear = eartraining::exercise(session());
    if (!ear || !ear->answer)
        return QString();
    // With interval 7 and answer 5 the text is "You chose Perfect 4th. The answer is Perfect 5th."
    if (*ear->answer == ear->interval)
        return QStringLiteral("Correct \u00B7 ") + eartraining::name(*ear->answer);
    return QStringLiteral("You chose ") + eartraining::name(*ear->answer) + QStringLiteral(". The answer is ")
           + eartraining::name(ear->interval) + QStringLiteral(".");
}

QString ZaveEarViewModel::score() const {
    const auto* ear = eartraining::exercise(session());
    return QStringLiteral("Correct \u00B7 %1 / %2").arg(ear ? ear->correct : 0).arg(ear ? ear->attempts : 0);
}

QString ZaveEarViewModel::reflection() const {
    const auto* ear = eartraining::exercise(session());
    return ear ? ear->reflection : QString();
}

void ZaveEarViewModel::hear() {
    if (ZaveSession* s = session()) {
        const ZaveEarPractice& ear = s->composition().harmony.ear;
        // The second note lies the interval above the root: root 60 and interval 7 give 60 and 67,
        // and interval 0 gives the same note twice.
        s->hearChord({ear.rootMIDI, ear.rootMIDI + ear.interval}, true, false);
    }
}

void ZaveEarViewModel::next() {
    if (ZaveSession* s = session()) {
        // The preview is stopped before the question changes, so that the old pair isn't left to
        // sound under the new question.
        s->stopPreview();
        s->nextEarQuestion();
    }
}

void ZaveEarViewModel::reset() {
    if (ZaveSession* s = session()) {
        s->stopPreview();
        s->resetEarPractice();
    }
}

void ZaveEarViewModel::choose(int index) {
    ZaveSession* s = session();
    // The first answer stands: further tiles are ignored until the exercise has no answer again.
    if (!s || index < 0 || index > 12 || s->composition().harmony.ear.answer)
        return;
    s->answerEar(index);
}

void ZaveEarViewModel::setReflection(const QString& text) {
    ZaveSession* s = session();
    // Text written back unchanged ends here and causes no session change.
    if (!s || s->composition().harmony.ear.reflection == text)
        return;
    s->setEarReflection(text);
}
