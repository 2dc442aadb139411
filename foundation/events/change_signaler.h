#pragma once

// A shared broadcaster: owners emit signalChange when the state they
// guard changes, and anyone interested connects to it.

#include <QtCore/QObject>

class TChangeSignaler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void signalChange();
};
