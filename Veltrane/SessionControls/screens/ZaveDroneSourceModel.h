#pragma once

#include "Veltrane/Session/SessionViewModel.h"

#include <QtQml/qqmlregistration.h>

// Whether the drone holds still or follows the progression's chords: the user's choice while
// one stands, else whether the progression plays.
class ZaveDroneSourceModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool followsProgression READ followsProgression NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    bool followsProgression() const;
    Q_INVOKABLE void choose(bool follows);

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;
};
