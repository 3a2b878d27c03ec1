#pragma once

#include <QList>

#include "ui/overlays/Overlays.h"

class QWidget;

// Answers the dialogs and sheets a screen opens, through the modal responder seam, and keeps the content
// of each one answered for a look at it.
class ModalAnswers
{
public:
    ModalAnswers() = default;
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // From now on every dialog or sheet gets what `answer` gives for its content.
    void answerWith(ModalResponder answer);

    QList<QWidget*> answered;
};
