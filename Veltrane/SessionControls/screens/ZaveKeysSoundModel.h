#pragma once

#include "Veltrane/Session/SessionViewModel.h"

#include <QtQml/qqmlregistration.h>

// The sound of the keys, warm piano or electric piano, kept in the composition.
class ZaveKeysSoundModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // 0 warm piano (also when the composition keeps none), 1 electric piano.
    Q_PROPERTY(int tone READ tone NOTIFY changed)

public:
    using SessionViewModel::SessionViewModel;

    int tone() const;
    // Lets go of the held keys first, so no note keeps the old sound; then stores the choice.
    Q_INVOKABLE void choose(int tone);

signals:
    void changed();

protected:
    void follow(ZaveSession* session) override;
};
