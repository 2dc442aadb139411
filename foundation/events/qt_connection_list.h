#pragma once

// The signal connections an object made to signals of others, disconnected
// together when asked and when the list is destroyed.

#include <QtCore/QList>
#include <QtCore/QMetaObject>

class TQtConnectionList
{
public:
    TQtConnectionList() = default;
    ~TQtConnectionList();
    TQtConnectionList(const TQtConnectionList&) = delete;
    TQtConnectionList& operator=(const TQtConnectionList&) = delete;

    void append(const QMetaObject::Connection& connection) { m_connections.append(connection); }
    TQtConnectionList& operator<<(const QMetaObject::Connection& connection)
    {
        append(connection);
        return *this;
    }
    qsizetype count() const { return m_connections.size(); }

    // Disconnects every stored connection, then empties the list.
    void disconnectAll();

private:
    QList<QMetaObject::Connection> m_connections;
};
