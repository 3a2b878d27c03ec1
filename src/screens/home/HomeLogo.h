#pragma once

class QWidget;

// The product logo of the header, drawn at size x size.
QWidget* makeHomeLogo(int size, QWidget* parent);
