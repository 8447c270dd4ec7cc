// Interval ear training and the practice drone pads: each a plain edit of the harmony through
// the composition edit path, so the exercise and the drone are saved and heard like any edit.

#include "Veltrane/Session/ZaveSession.h"

#include <QRandomGenerator>

namespace sessioneardrone {

// A new pair: the lower note MIDI 48 … 67, the interval 0 … 12 semitones (unison and octave
// included); the answer goes, the score and the reflection stay.
void drawPair(ZaveEarPractice& ear) {
    ear.rootMIDI = 48 + int(QRandomGenerator::global()->bounded(20));
    ear.interval = int(QRandomGenerator::global()->bounded(13));
    ear.answer.reset();
}

} // namespace sessioneardrone

void ZaveSession::answerEar(int index) {
    editComposition([index](ZaveComposition& composition) {
        ZaveEarPractice& ear = composition.harmony.ear;
        ear.answer = index;
        ear.attempts += 1;
        if (index == ear.interval)
            ear.correct += 1;
    });
}

void ZaveSession::nextEarQuestion() {
    editComposition([](ZaveComposition& composition) { sessioneardrone::drawPair(composition.harmony.ear); });
}

void ZaveSession::resetEarPractice() {
    editComposition([](ZaveComposition& composition) {
        ZaveEarPractice fresh;
        fresh.reflection = composition.harmony.ear.reflection;
        sessioneardrone::drawPair(fresh);
        composition.harmony.ear = fresh;
    });
}

void ZaveSession::setEarReflection(const QString& text) {
    editComposition([&text](ZaveComposition& composition) { composition.harmony.ear.reflection = text; });
}

void ZaveSession::chooseDroneNote(int pitchClass) {
    editComposition([pitchClass](ZaveComposition& composition) {
        ZaveHarmony& harmony = composition.harmony;
        const std::vector<int> scale = harmony.scale();
        const auto found = std::find(scale.begin(), scale.end(), pitchClass);
        if (found != scale.end()) {
            harmony.selectedDegree = int(found - scale.begin());
        } else {
            // A note outside the key becomes the tonic of a key of the same palette.
            harmony.keyPc = pitchClass;
            harmony.selectedDegree = 0;
        }
        harmony.droneTonicOctaveUp = false;
        harmony.inversion = 0;
    });
}

void ZaveSession::chooseDroneDegree(int degree) {
    editComposition([degree](ZaveComposition& composition) {
        composition.harmony.selectedDegree = degree;
        composition.harmony.inversion = 0;
        composition.harmony.droneTonicOctaveUp = false;
    });
}

void ZaveSession::setDroneSingleNote(bool singleNote) {
    editComposition([singleNote](ZaveComposition& composition) { composition.harmony.droneIsSingleNote = singleNote; });
}
