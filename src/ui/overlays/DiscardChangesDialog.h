#pragma once

// The question before input that is not stored yet is dropped: "Discard changes?", Keep Editing and
// Discard. Escape, the mouse's Back button and a tap on the barrier keep editing.
//   auto asking = confirmDiscard(this);
//   if (co_await asking) { ...close... }

#include <QCoroTask>
#include <QWidget>

class DiscardChangesDialog : public QWidget
{
    Q_OBJECT

public:
    explicit DiscardChangesDialog(QWidget* parent = nullptr);
};

// True only when the user chose "Discard".
QCoro::Task<bool> confirmDiscard(QWidget* from);
