/*
 * Builds a fixed-size square widget, owned by the parent given.
 */
#include "screens/home/HomeLogo.h"

#include <QWidget>

QWidget* makeHomeLogo(int size, QWidget* parent)
{
    auto* logo = new QWidget(parent);
    logo->setFixedSize(size, size);
    return logo;
}
