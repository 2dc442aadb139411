#pragma once

// TDocNotificationCenter: the bookkeeping that the process-wide notification
// centres of the audio-file and montage editors share. A centre speaks for
// one active view: on a change it drops every connection it made for the
// previous view, records the new view as active and as tracked view, and
// remembers the one before. The derived centre then wires itself to the new
// view and its document, handing each connection back through
// addViewConnection / addDocumentConnection so that the next change drops
// it. Views are guarded: a deleted view reads as none, and its document's
// connections go with it. Main thread only.

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <utility>

// The main window's scroll commands ("ActScrollToStart", "ActScrollToEnd",
// "ActScrollToSelectionStart", "ActScrollToSelectionEnd") refresh their
// state; the centres call it when the active view shows another range.
// Nothing without a main window registry.
void RefreshScrollActions();

template <typename TDoc, typename TView>
class TDocNotificationCenter
{
public:
    // The owner is the centre's QObject: the context of its connections.
    explicit TDocNotificationCenter(QObject* owner)
        : m_owner(owner)
    {
    }
    virtual ~TDocNotificationCenter() { dropConnections(); }

    TDocNotificationCenter(const TDocNotificationCenter&) = delete;
    TDocNotificationCenter& operator=(const TDocNotificationCenter&) = delete;

    // True when the active view changed. Activating the active view again
    // changes nothing; activating none after the active view was deleted
    // is a change (its clients have not heard of it yet).
    virtual bool setActiveView(TView* view);
    // Only the tracked view; true when it changed.
    virtual bool setTrackedView(TView* view);

    // Null when none or when it was deleted.
    TView* activeView() const { return static_cast<TView*>(m_active.data()); }
    TView* trackedView() const { return static_cast<TView*>(m_tracked.data()); }
    // The view that was active before the last change; null when none.
    TView* previousView() const { return static_cast<TView*>(m_previous.data()); }
    QObject* owner() const { return m_owner; }
    qsizetype connectionCount() const { return m_viewConnections.size() + m_documentConnections.size(); }

protected:
    void addViewConnection(const QMetaObject::Connection& connection) { m_viewConnections.append(connection); }
    void addDocumentConnection(const QMetaObject::Connection& connection)
    {
        m_documentConnections.append(connection);
    }
    void dropConnections();

private:
    QObject* m_owner;
    QList<QMetaObject::Connection> m_viewConnections;
    QList<QMetaObject::Connection> m_documentConnections;
    // QObject pointers so that the view type may stay incomplete where
    // the centre is only declared.
    QPointer<QObject> m_active;
    QPointer<QObject> m_tracked;
    QPointer<QObject> m_previous;
    // A view was activated and no activation of none followed.
    bool m_hadActive = false;
};

template <typename TDoc, typename TView>
bool TDocNotificationCenter<TDoc, TView>::setActiveView(TView* view)
{
    QObject* object = view;
    if (object == m_active.data() && (object != nullptr || !m_hadActive))
        return false;
    dropConnections();
    m_previous = m_active;
    m_active = object;
    m_tracked = object;
    m_hadActive = object != nullptr;
    if (object && m_owner) {
        // The document outlives its view often enough: its relays stop
        // with the view, without a notification.
        addViewConnection(QObject::connect(object, &QObject::destroyed, m_owner, [this] { dropConnections(); }));
    }
    return true;
}

template <typename TDoc, typename TView>
bool TDocNotificationCenter<TDoc, TView>::setTrackedView(TView* view)
{
    QObject* object = view;
    if (object == m_tracked.data())
        return false;
    m_tracked = object;
    return true;
}

template <typename TDoc, typename TView>
void TDocNotificationCenter<TDoc, TView>::dropConnections()
{
    // Swapped out first: a disconnect may run this again from destroyed().
    const QList<QMetaObject::Connection> viewConnections = std::exchange(m_viewConnections, {});
    const QList<QMetaObject::Connection> documentConnections = std::exchange(m_documentConnections, {});
    for (const QMetaObject::Connection& connection : viewConnections)
        QObject::disconnect(connection);
    for (const QMetaObject::Connection& connection : documentConnections)
        QObject::disconnect(connection);
}
