#pragma once

#include <QFrame>

#include "core/records/TemplateLibraryCards.h"

class QVBoxLayout;

// One template of the library: its kind, name, summary code and creator, its chips, and the actions its
// rights allow. A global card is framed in the accent colour, a local one in grey.
class TemplateCard : public QFrame
{
    Q_OBJECT

public:
    explicit TemplateCard(const TemplateCardModel& model, QWidget* parent = nullptr);

    const TemplateCardModel& model() const { return m_model; }
    // Redraws only when what the card shows has changed; the focused button keeps the keys.
    void setModel(const TemplateCardModel& model);

Q_SIGNALS:
    void deleteRequested();
    void makeGlobalRequested();
    void makeLocalRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildContent();

    TemplateCardModel m_model;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};

// What makes two cards draw alike.
bool sameLook(const TemplateCardModel& a, const TemplateCardModel& b);
