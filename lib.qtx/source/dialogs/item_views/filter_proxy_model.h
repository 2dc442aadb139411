#pragma once

// TFilterProxyModel: the proxy the view helper puts between a model and its
// view while a filter is in force. It keeps the typed pattern for subclasses
// with a row filter of their own, and lets the source model sort itself.
// Main thread only.

#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QString>

class TFilterProxyModel : public QSortFilterProxyModel
{
public:
    explicit TFilterProxyModel(QObject* parent = nullptr);
    ~TFilterProxyModel() override;

    const QString& filterText() const { return m_filterText; }
    void setFilterText(const QString& text) { m_filterText = text; }

    // The source model sorts; the proxy follows its order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString m_filterText;
};
