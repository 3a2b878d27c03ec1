#pragma once

#include <QWidget>

// Explains a limited account: how many projects it may see, and whom to ask for more.
class LimitedAccessSheet : public QWidget
{
    Q_OBJECT

public:
    LimitedAccessSheet(int allowedProjects, QWidget* parent);
};
