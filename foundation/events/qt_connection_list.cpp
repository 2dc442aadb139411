#include "foundation/events/qt_connection_list.h"

#include <QtCore/QObject>

TQtConnectionList::~TQtConnectionList()
{
    disconnectAll();
}

void TQtConnectionList::disconnectAll()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}
