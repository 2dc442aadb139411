#pragma once

// Fakes of the higher layers for the tests of the application's main-thread
// messages: documents that stand for the document layer's, a rendering
// controller, and the delivery of posted messages under a plain QApplication.

#include "foundation/tasks/main_thread_message.h"
#include "source/app/app_services.h"
#include "source/app/rendering_task.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QObject>

#include <cstdint>
#include <memory>

// A document as the fakes keep it; handed out as the document layer's type.
struct TFakeDocument
{
    int64_t id = 0;
    QString path;
    bool audioObject = true;
    int32_t channels = 2;
    int32_t montageRate = 0; // 0: not a montage
    int32_t routing = -1;
    bool untitled = false;
    int64_t linkedTo = 0;
    QList<std::pair<bool, int32_t>> registrations; // (end, value)
};

inline TDocumentRef Ref(TFakeDocument& document)
{
    // Not owned: the fakes live in the test.
    return TDocumentRef(reinterpret_cast<TDocument*>(&document), [](TDocument*) {});
}

inline TFakeDocument* Fake(const TDocument* document)
{
    return reinterpret_cast<TFakeDocument*>(const_cast<TDocument*>(document));
}

class TTestRenderingController : public ARenderingQueueController
{
public:
    TTestRenderingController()
        : ARenderingQueueController(nullptr, nullptr, {}, QStringLiteral("Rendering"), true, false)
    {
    }
    double progress() const override { return 0.0; }
    int64_t queueKey() const override { return 77; }
};

// The services the test installs, restored to none afterwards.
class TAppServicesScope
{
public:
    TAppServicesScope() { AppServices() = TAppServices(); }
    ~TAppServicesScope() { AppServices() = TAppServices(); }
    TAppServicesScope(const TAppServicesScope&) = delete;
    TAppServicesScope& operator=(const TAppServicesScope&) = delete;

    TAppServices& services() { return AppServices(); }
};

// Runs the queued main-thread messages, as the GUI application does.
class TMainThreadMessageDelivery : public QObject
{
public:
    TMainThreadMessageDelivery() { QCoreApplication::instance()->installEventFilter(this); }
    ~TMainThreadMessageDelivery() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == EvExecuteMainThreadTaskMessages::registeredType()) {
            ExecutePendingMainThreadTaskMessages();
            return true;
        }
        return false;
    }
};
