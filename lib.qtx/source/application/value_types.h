#pragma once

// The program's value types that travel through Qt's type system (queued
// signals and slots, QVariant, scripts), registered under the names that
// signal signatures use, and the session ids most of them concern.
//
// Registrations run on the main thread while the application objects are
// built; the per-type ids use thread-safe statics, so a first use on
// another thread is safe as well.

#include "source/shared/session_id.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMetaType>

#include <functional>

class TDocument;
struct TFxSessionId_tag;

// A document (every document gets one at construction).
using TDocSessionId = TSessionId<TDocument>;
// An effect (plug-in) instance; the key of the plug-in run-time reports.
using TFxSessionId = TSessionId<TFxSessionId_tag>;
// A sample-frame position, as in "signalMouseFramePosition(TWaveScene*, frame_t, int)".
using frame_t = qlonglong;

// The first id request registers the written name as a typedef of the
// template type.
Q_DECLARE_METATYPE(TDocSessionId)
Q_DECLARE_METATYPE(TFxSessionId)

// The application core's: "TDocSessionId".
int RegisterDocSessionIdType();
// The application object's own: "frame_t".
int RegisterFrameType();

// The run-time reports of the plug-in instances, by instance. Registering
// it also gives Qt the associative view of the hash (once per process,
// removed at exit).
template <typename Report>
using TPluginReportMapOf = QHash<TFxSessionId, Report>;

template <typename Report>
int RegisterPluginReportMapType()
{
    return qRegisterMetaType<TPluginReportMapOf<Report>>("TPluginReportMap");
}

// Registrations of value types that belong to layers above the application
// object ("TPluginReportMap", "TEffectTabToken"): those layers add them at
// start-up, the application object's constructor runs them in order.
using TValueTypeRegistration = std::function<void()>;
QList<TValueTypeRegistration>& ValueTypeRegistrations();
// Through a file-scope constant of the layer; always returns true.
bool AddValueTypeRegistration(TValueTypeRegistration registration);
void RunValueTypeRegistrations();
