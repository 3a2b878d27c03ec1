/*
 * Makes record ids on the device, without asking a server.
 */
#include "model/RecordId.h"

#include <QUuid>

QString newRecordId()
{
    // QUuid's default text would put braces around the 36 characters.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
