#pragma once

// Where a time spin box learns the active time format: the analysis and
// document layers implement the supplier and announce changes through its
// notifier. Main thread only.

#include "foundation/numbers/time_format_context.h"

#include <QtCore/QObject>

class QWidget;

class TTimeFormatNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void signalNewTimeFormat(int flags, const TTimeFormatContext& metrics);
};

class ATimeFormatSupplier
{
public:
    virtual ~ATimeFormatSupplier() = default;

    // The time format flags and the metrics that apply to the widget.
    virtual int timeFormatFlags(const QWidget* widget) const = 0;
    virtual TTimeFormatContext timeMetrics(const QWidget* widget) const = 0;

    TTimeFormatNotifier* notifier() { return &m_notifier; }

private:
    TTimeFormatNotifier m_notifier;
};
