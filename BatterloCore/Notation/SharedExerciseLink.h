#pragma once

// A groove carried inside a link: its exercise document, wrapped in a payload that also
// names where the exercise opens, rides in the link's fragment as unpadded base64url of
// compact, key-sorted JSON. Links are made on the maker's web site; reading also accepts
// the drum app's own scheme. Errors are ExerciseFailure; the JSON reader's errors
// (common::DecodingError) pass through.

#include "BatterloCore/Groove.h"

#include <QString>
#include <QUrl>

namespace batterlo {

struct SharedExerciseLink {
    Groove groove;
    bool notation = false; // the "notation" destination; otherwise the editor

    static constexpr qsizetype maximumFragmentCharacters = 12000;

    // The maker's web-site host that made links carry and that reading requires (a build setting).
    static QString webHost();

    static QUrl make(const Groove& groove, bool notation);
    // Every limit is checked before anything is decoded.
    static SharedExerciseLink read(const QUrl& url);
};

} // namespace batterlo
