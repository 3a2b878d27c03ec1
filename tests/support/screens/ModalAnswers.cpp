/*
 * Installs a responder that records each content before asking for its answer, and removes it on
 * destruction.
 */
#include "support/screens/ModalAnswers.h"

ModalAnswers::~ModalAnswers()
{
    // The responder appends to this list.
    setModalResponder({});
}

void ModalAnswers::answerWith(ModalResponder answer)
{
    setModalResponder([this, answer = std::move(answer)](QWidget* content) {
        answered.append(content);
        return answer(content);
    });
}
