/*
 * Shows the session's harmony as drone pads and passes each press back to the session. The getters
 * read the composition afresh on each call and keep no copy, so a press shows only once the
 * session has changed its composition and compositionChanged has come back as harmonyChanged.
 * Without a session the getters give false or empty values and the actions do nothing.
 */
#include "Veltrane/Tuner/screens/ZaveDroneControlsModel.h"

#include "Veltrane/Session/ZaveSession.h"

#include <QVariantMap>

ZaveDroneControlsModel::ZaveDroneControlsModel(QObject* parent) : SessionViewModel(parent) {}

void ZaveDroneControlsModel::follow(ZaveSession* session) {
    if (session) {
        connect(session, &ZaveSession::compositionChanged, this, &ZaveDroneControlsModel::harmonyChanged);
    }
    // Also sent for a null session, so that bindings drop the values of the session before.
    emit harmonyChanged();
}

bool ZaveDroneControlsModel::singleNote() const {
    return session() && session()->composition().harmony.droneIsSingleNote;
}

QString ZaveDroneControlsModel::keyLine() const {
    if (!session())
        return QString();
    const ZaveHarmony& harmony = session()->composition().harmony;
    return ZaveHarmony::noteName(harmony.keyPc) + QStringLiteral(" \u00B7 ")
           + (harmony.palette == ZaveHarmonyPalette::minor ? QStringLiteral("minor") : QStringLiteral("major"));
}

QVariantList ZaveDroneControlsModel::pads() const {
    QVariantList pads;
    if (!session())
        return pads;
    const ZaveHarmony& harmony = session()->composition().harmony;
    if (harmony.droneIsSingleNote) {
        const std::vector<int> scale = harmony.scale();
        // selectedDegree is a place in the scale, not a note. With a scale of 0, 2, 4, 5, 7, 9, 11
        // and degree 4, held is 7 and pad 7 is active. Outside the scale held is -1, which matches
        // no pad.
        const int held = harmony.selectedDegree >= 0 && harmony.selectedDegree < int(scale.size())
                             ? scale[std::size_t(harmony.selectedDegree)]
                             : -1;
        for (int n = 0; n < 12; ++n)
            pads.push_back(QVariantMap{{"index", n}, {"title", ZaveHarmony::notes()[std::size_t(n)]}, {"active", held == n}});
    } else {
        for (int n = 0; n < 7; ++n)
            pads.push_back(QVariantMap{{"index", n}, {"title", harmony.chord(n).label}, {"active", harmony.selectedDegree == n}});
    }
    return pads;
}

void ZaveDroneControlsModel::choosePad(int index) {
    if (ZaveSession* s = session()) {
        // The same index means a note or a degree, so the mode is read at the press.
        if (s->composition().harmony.droneIsSingleNote)
            s->chooseDroneNote(index);
        else
            s->chooseDroneDegree(index);
    }
}

void ZaveDroneControlsModel::setSingleNote(bool singleNote) {
    if (ZaveSession* s = session())
        s->setDroneSingleNote(singleNote);
}

void ZaveDroneControlsModel::playLayers() {
    if (ZaveSession* s = session())
        s->play(false);
}
