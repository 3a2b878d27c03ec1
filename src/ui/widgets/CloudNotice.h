#pragma once

#include <QString>

#include <functional>

class QWidget;

// The notice over what the device holds while the cloud does not answer: a team audit's rows as last
// stored, or an own audit whose team changes could not be read.
QString cloudNoticeText(bool isCloud);

// A warning box with the notice and, when `retry` is given, a Retry button that calls it. Its parts are
// named `namePrefix` + "_notice", "_notice_text" and "_notice_retry"; it keeps a 16 px side margin.
QWidget* makeCloudNotice(
    const QString& text, const QString& namePrefix, const std::function<void()>& retry, QWidget* parent);
