#pragma once

#include <QWidget>

#include "core/state/AreaDetailController.h"

// The "Add from Template" sheet: the audit's own templates, then the company's, each a row that closes
// the sheet with its place in local-then-global order.
class TemplatePickerSheet : public QWidget
{
    Q_OBJECT

public:
    TemplatePickerSheet(const TemplateChoices& choices, bool isPole, int maxListHeight, QWidget* parent = nullptr);

    // The template a result of the sheet stands for; none for any other result.
    static std::optional<TemplateChoice> chosen(const TemplateChoices& choices, const QVariant& result);
};

// The notice shown when there is nothing to pick.
QWidget* makeNoTemplatesDialog(const QString& message);
