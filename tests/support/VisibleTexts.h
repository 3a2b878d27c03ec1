#pragma once

#include <QStringList>

class QWidget;

// Every text a person can read in a widget tree: the labels' whole texts (not their cut ones) and the
// buttons' texts, visible ones only.
QStringList visibleTexts(QWidget* root);
